// Process services on POSIX: _exit after flushing stdio (no destructors run from deep in
// a fatal path), a monotonic millisecond tick, errno as the last-error value.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "platform/process.h"
#include "platform/strings.h"

void EndProcess(int32_t exitCode) {
  fflush(nullptr);
  _exit(exitCode);
}

uint32_t TickCountMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

uint32_t GetSystemError() { return static_cast<uint32_t>(errno); }

void SetSystemError(uint32_t error) { errno = static_cast<int>(error); }

bool SetEnvironmentValue(const char* name, const char* value) { return setenv(name, value, 1) == 0; }

bool GetModuleFilePath(char* dest, size_t size) {
  if (size == 0) return false;
  ssize_t length = readlink("/proc/self/exe", dest, size - 1);
  if (length < 0) {
    dest[0] = 0;
    return false;
  }
  dest[length] = 0;
  return true;
}

const char* ProcessCommandLine() {
  // The arguments joined by blanks, each quoted when it holds a blank, as a Windows
  // command line would show them. Read once; arguments beyond the buffer are dropped.
  static char line[32768];
  static bool read;
  if (read) return line;
  read = true;
  FILE* f = fopen("/proc/self/cmdline", "rb");
  if (f == nullptr) return line;
  char raw[sizeof line];
  size_t n = fread(raw, 1, sizeof raw - 1, f);
  fclose(f);
  raw[n] = 0;
  size_t out = 0;
  for (size_t start = 0; start < n;) {
    const char* arg = raw + start;
    size_t length = StrLen(arg);
    bool quote = StrFindByte(arg, ' ') != nullptr;
    size_t need = length + (quote ? 2 : 0) + (out > 0 ? 1 : 0);
    if (out + need >= sizeof line) break;
    if (out > 0) line[out++] = ' ';
    if (quote) line[out++] = '"';
    MemCopyBlock(line + out, arg, length);
    out += length;
    if (quote) line[out++] = '"';
    start += length + 1;
  }
  line[out] = 0;
  return line;
}

bool ModuleHasDialog(const char*) { return false; }  // programs here carry no dialog templates
