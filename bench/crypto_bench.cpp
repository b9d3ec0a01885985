// Encryption speed: key derivation per new key, and AES-128-CBC decryption in MB/s on the
// portable and the instruction path, next to the system's openssl on the same machine in the
// same run (its default and its software-only path), so the ratios hold on a noisy machine.
// Like openssl's speed test, it divides by the process's CPU time, not the wall clock, so
// other work on the machine does not count against either side.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypt/aes_context.h"
#include "crypt/aes_paths.h"
#include "crypt/key_derivation.h"

namespace {

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

constexpr size_t kBufferBytes = 16384;  // the same buffer size openssl is asked for below
constexpr double kRunSeconds = 2.0;

// Median milliseconds per derivation; every salt is new, so the cache never answers.
double DerivationMilliseconds(const char* password, bool keep_input) {
  std::vector<double> times;
  for (uint8_t round = 0; round < 5; round++) {
    const uint8_t salt[8] = {round, keep_input, 0x51, 0x7E, 0, 0, 0, 0};
    AesContext aes;
    const double start = CpuSeconds();
    DeriveKeys(aes, password, salt, keep_input, false, false);
    times.push_back((CpuSeconds() - start) * 1000);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

using CbcPath = void (*)(const uint8_t[11][16], uint8_t[16], const uint8_t*, size_t, uint8_t*);

double DecryptMegabytesPerSecond(CbcPath path) {
  std::mt19937 random(7);
  uint8_t key[16], iv[16];
  for (uint8_t& b : key) b = static_cast<uint8_t>(random());
  for (uint8_t& b : iv) b = static_cast<uint8_t>(random());
  AesContext aes;
  aes.AesInit(AesDecryptDirection, key, iv);
  std::vector<uint8_t> buffer(kBufferBytes);
  for (uint8_t& b : buffer) b = static_cast<uint8_t>(random());

  size_t bytes = 0;
  const double start = CpuSeconds();
  double elapsed = 0;
  do {
    for (int i = 0; i < 64; i++) path(aes.RoundKeys, aes.ChainBlock, buffer.data(), kBufferBytes / 16, buffer.data());
    bytes += 64 * kBufferBytes;
    elapsed = CpuSeconds() - start;
  } while (elapsed < kRunSeconds);
  return bytes / elapsed / 1e6;
}

// Runs openssl's own speed test for the same mode and buffer size; 0 when it cannot be run.
// software_only masks its AES and carry-less multiply capability bits.
double OpensslMegabytesPerSecond(bool software_only) {
  std::string command = "openssl speed -evp aes-128-cbc -decrypt -mr -seconds 2 -bytes " +
                        std::to_string(kBufferBytes) + " 2>/dev/null";
  if (software_only) command = "OPENSSL_ia32cap='~0x200000200000000' " + command;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  char line[512];
  double bytes_per_second = 0;
  while (std::fgets(line, sizeof(line), pipe) != nullptr) {
    // Machine-readable result: +F:<n>:<cipher>:<bytes per second for each buffer size>
    if (std::strncmp(line, "+F:", 3) != 0) continue;
    const char* last = std::strrchr(line, ':');
    if (last != nullptr) bytes_per_second = std::atof(last + 1);
  }
  pclose(pipe);
  return bytes_per_second / 1e6;
}

void PrintRatio(const char* what, double ours, double theirs, double target) {
  if (theirs <= 0) {
    std::printf("  %-38s openssl not available, no ratio\n", what);
    return;
  }
  const double ratio = theirs / ours;
  std::printf("  %-38s openssl/ours = %.2fx (target <= %.1fx: %s)\n", what, ratio, target,
              ratio <= target ? "met" : "NOT met");
}

}  // namespace

int main() {
  std::printf("Key derivation, one new key (median of 5):\n");
  const char* short_password = "password";
  const char* long_password = "a password of forty characters in total";
  for (bool keep_input : {true, false}) {
    std::printf("  %-9s 8 characters + salt:  %7.1f ms\n", keep_input ? "keep" : "rewrite",
                DerivationMilliseconds(short_password, keep_input));
    std::printf("  %-9s 40 characters + salt: %7.1f ms\n", keep_input ? "keep" : "rewrite",
                DerivationMilliseconds(long_password, keep_input));
  }

  std::printf("\nAES-128-CBC decryption, %zu-byte buffers:\n", kBufferBytes);
  const double portable = DecryptMegabytesPerSecond(AesPortableDecryptCbc);
  std::printf("  ours, portable rounds:        %9.1f MB/s\n", portable);
  const bool hardware_available = AesHardwareAvailable();
  const double hardware = hardware_available ? DecryptMegabytesPerSecond(AesHardwareDecryptCbc) : 0;
  if (hardware_available)
    std::printf("  ours, AES instructions:       %9.1f MB/s\n", hardware);
  else
    std::printf("  ours, AES instructions:       not offered by this processor\n");
  const double openssl_software = OpensslMegabytesPerSecond(true);
  const double openssl_default = OpensslMegabytesPerSecond(false);
  std::printf("  openssl, software only:       %9.1f MB/s\n", openssl_software);
  std::printf("  openssl, default:             %9.1f MB/s\n", openssl_default);

  std::printf("\nRatios:\n");
  PrintRatio("portable vs openssl software:", portable, openssl_software, 3.0);
  if (hardware_available) PrintRatio("instructions vs openssl default:", hardware, openssl_default, 1.5);
  return 0;
}
