#!/usr/bin/env bash
# Fuzz smoke run: builds every libFuzzer target under tests/fuzz/*/ with clang (all code
# instrumented) into its own folder, then runs each for a short while. A folder <name>
# provides the target fuzz_<name>; an optional <name>/seeds/ folder seeds its corpus.
# Usage: tests/fuzz/run-smoke.sh [seconds per target]   (default 20)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-${QEL_FUZZ_SECONDS:-20}}
build=${QEL_FUZZ_BUILD:-$root/build/fuzz}

need_packages=()
command -v clang++ >/dev/null 2>&1 || need_packages+=(clang)
command -v cmake >/dev/null 2>&1 || need_packages+=(cmake)
[ -f /usr/include/gtest/gtest.h ] || need_packages+=(libgtest-dev)
if [ ${#need_packages[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_packages[@]}"
  else
    echo "missing: ${need_packages[*]} (install them, or run as root on Debian)" >&2
    exit 1
  fi
fi

targets=()
for folder in "$root"/tests/fuzz/*/; do
  [ -f "$folder/CMakeLists.txt" ] && targets+=("fuzz_$(basename "$folder")")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets"; exit 0; }

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_SANITIZE=ON -DQEL_WERROR=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"

failed=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  if [ -z "$binary" ]; then
    echo "== $target: not built" >&2
    failed=1
    continue
  fi
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/tests/fuzz/$name/seeds" ] && seeds+=("$root/tests/fuzz/$name/seeds")
  echo "== $target: ${seconds}s"
  if ! (cd "$build" && "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus" "${seeds[@]}"); then
    echo "== $target FAILED (reproducer in $build)" >&2
    failed=1
  fi
done
exit $failed
