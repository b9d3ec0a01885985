// DiskFile's system calls on POSIX descriptors. There are no share modes; a folder
// cannot be opened as a file, as on Windows.
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/posix/system_name.h"
#include "platform/posix/unix_time.h"

namespace {

// A FileHandle carries the descriptor number itself.
int Fd(FileHandle handle) { return static_cast<int>(handle); }

}  // namespace

uint32_t SysNtMajorVersion() {
  // Behave as a current NT system: wide names are used whenever they are given.
  constexpr uint32_t kReportedMajorVersion = 10;
  return kReportedMajorVersion;
}

FileHandle SysOpenFile(const char* name, const char16_t* nameW, OpenMode mode, bool) {
  char path[kSystemNameSize];
  // ENOENT makes the last-error value report a missing file when no usable name exists.
  if (!PosixSystemName(name, nameW, path)) {
    errno = ENOENT;
    return kInvalidFileHandle;
  }
  // O_CLOEXEC keeps the descriptor out of programs this process executes.
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::Update: flags |= O_RDWR; break;
    // Truncates an existing file. The 0666 mode, reduced by umask, applies only when the file is
    // created.
    case OpenMode::CreateAlways: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  int fd;
  // Retried while a signal interrupts the call.
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kInvalidFileHandle;
  struct stat info {};
  // POSIX lets a directory be opened read-only, so the descriptor is checked and closed again,
  // failing with EISDIR.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return kInvalidFileHandle;
  }
  return fd;
}

bool SysCloseFile(FileHandle handle) { return close(Fd(handle)) == 0; }

bool SysWriteFile(FileHandle handle, const void* data, uint32_t size, uint32_t* written) {
  const char* bytes = static_cast<const char*>(data);
  *written = 0;
  // Short writes are continued until `size` bytes are written. On failure, *written holds what got
  // through.
  while (*written < size) {
    ssize_t n = write(Fd(handle), bytes + *written, size - *written);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    *written += static_cast<uint32_t>(n);
  }
  return true;
}

int32_t SysReadFile(FileHandle handle, void* buffer, uint32_t size) {
  // The count is returned as a signed 32-bit value.
  if (size > INT32_MAX) size = INT32_MAX;
  ssize_t n;
  do {
    n = read(Fd(handle), buffer, size);
  } while (n < 0 && errno == EINTR);
  // Returns 0 at end of file and -1 on error.
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

bool SysSeek(FileHandle handle, int64_t offset, SeekOrigin origin) {
  // Any origin other than FromStart or FromCurrent is taken as the end.
  int whence = origin == FromStart ? SEEK_SET : origin == FromCurrent ? SEEK_CUR : SEEK_END;
  return lseek(Fd(handle), static_cast<off_t>(offset), whence) >= 0;
}

bool SysPosition(FileHandle handle, int64_t* position) {
  off_t at = lseek(Fd(handle), 0, SEEK_CUR);
  if (at < 0) return false;
  *position = at;
  return true;
}

bool SysTruncateHere(FileHandle handle) {
  off_t at = lseek(Fd(handle), 0, SEEK_CUR);
  // Cuts the file at the current position, found by a zero seek.
  return at >= 0 && ftruncate(Fd(handle), at) == 0;
}

void SysSetFileTimes(FileHandle handle, const uint64_t*, const uint64_t* accessed, const uint64_t* modified) {
  // POSIX keeps no creation time to set.
  timespec times[2] = {FileTimeToTimespec(accessed), FileTimeToTimespec(modified)};
  futimens(Fd(handle), times);
}

bool SysIsCharOrPipe(FileHandle handle) {
  struct stat info {};
  if (fstat(Fd(handle), &info) != 0) return false;
  // Character devices, FIFOs and sockets all count. An fstat failure counts as neither.
  return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}
