/*
 * Loads the fixed benchmark corpus into memory: a static table pairs each installed path with its
 * part, and every loader reads each selected file whole through ReadCorpusFile, in table order. A
 * missing file ends the program with status 1 and a hint naming the install script, so no
 * benchmark ever runs on part of the corpus. CorpusBytes adds up the sizes of whatever was loaded.
 */
#include "bench/bench_corpus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace bench {
namespace {

// The part decides which overload of LoadCorpus returns the file; the path is read as it stands,
// with no search.
struct CorpusEntry {
  const char* path;
  CorpusPart part;
};

// The results follow this order. The 32- and 64-bit DLLs repeat the same file names and differ
// only in their folders.
const CorpusEntry kCorpus[] = {
    {"/usr/lib/i386-linux-gnu/wine/i386-windows/comctl32.dll", CorpusPart::kCode},
    {"/usr/lib/i386-linux-gnu/wine/i386-windows/user32.dll", CorpusPart::kCode},
    {"/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/comctl32.dll", CorpusPart::kCode},
    {"/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/user32.dll", CorpusPart::kCode},
    {"/usr/share/mingw-w64/include/commctrl.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/d3d11.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/mshtmdid.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/msxml2.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/objidl.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/shobjidl.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/strmif.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/winbase.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/wingdi.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/winerror.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/winnt.h", CorpusPart::kText},
    {"/usr/share/mingw-w64/include/winuser.h", CorpusPart::kText},
};

}  // namespace

Bytes ReadCorpusFile(const std::string& path) {
  // Binary mode, so the bytes reach the benchmark unchanged on any platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bench: corpus file missing: %s (run .ci/install-deps)\n", path.c_str());
    std::exit(1);
  }
  // The iterator pair reads to end of stream, zero bytes included; an empty file gives an empty
  // Bytes.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<CorpusFile> LoadCorpus() {
  std::vector<CorpusFile> files;
  for (const CorpusEntry& entry : kCorpus) files.push_back({entry.path, entry.part, ReadCorpusFile(entry.path)});
  return files;
}

// Filters the same table, so the files keep their corpus order; a part with no entries would give
// an empty vector.
std::vector<CorpusFile> LoadCorpus(CorpusPart part) {
  std::vector<CorpusFile> files;
  for (const CorpusEntry& entry : kCorpus) {
    if (entry.part == part) files.push_back({entry.path, entry.part, ReadCorpusFile(entry.path)});
  }
  return files;
}

size_t CorpusBytes(const std::vector<CorpusFile>& files) {
  size_t total = 0;
  for (const CorpusFile& file : files) total += file.bytes.size();
  return total;
}

}  // namespace bench
