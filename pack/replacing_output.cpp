// Temporary name: the target's name with the process id, so two runs never share it.
#include "pack/replacing_output.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pack/path_text.h"
#include "pack/pack_messages.h"

#ifdef _WIN32
#include <process.h>
#include <stdio.h>
#define QEL_PROCESS_ID _getpid
#else
#include <unistd.h>
#define QEL_PROCESS_ID getpid
#endif

namespace pack {
namespace {

// The unfinished file a signal handler removes: a plain buffer, since the handler may
// only touch what is async-signal-safe.
constexpr size_t kMaxPendingPath = 4096;
std::filesystem::path::value_type pending_path[kMaxPendingPath];
volatile std::sig_atomic_t pending = 0;

void SetPending(const std::filesystem::path& path) {
  const auto& text = path.native();
  pending = 0;
  if (text.size() >= kMaxPendingPath) return;
  std::memcpy(pending_path, text.c_str(), (text.size() + 1) * sizeof(pending_path[0]));
  pending = 1;
}

extern "C" void RemovePendingAndExit(int) {
#ifdef _WIN32
  if (pending) _wremove(pending_path);
#else
  if (pending) unlink(pending_path);
#endif
  std::_Exit(kExitUserBreak);
}

}  // namespace

void ReplacingOutput::RemoveUnfinishedOnInterrupt() {
  std::signal(SIGINT, RemovePendingAndExit);
  std::signal(SIGTERM, RemovePendingAndExit);
}

ReplacingOutput::~ReplacingOutput() {
  pending = 0;
  if (temporary_.empty() || committed_) return;
  stream_.close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

bool ReplacingOutput::Open(const std::filesystem::path& target, PackFailure& failure) {
  target_ = target;
  temporary_ = target;
  temporary_ += PathFromUtf8(".qeltmp" + std::to_string(QEL_PROCESS_ID()));
  stream_.open(temporary_, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!stream_) {
    failure.Set(kExitCreateFailed, MessageText(MsgCannotCreate, PathToUtf8(target)));
    temporary_.clear();
    return false;
  }
  SetPending(temporary_);
  return true;
}

bool ReplacingOutput::Commit(PackFailure& failure) {
  stream_.close();
  if (!stream_) {
    failure.Set(kExitWriteFailed, MessageText(MsgWriteError, PathToUtf8(target_)));
    return false;
  }
  pending = 0;
  std::error_code ec;
  std::filesystem::rename(temporary_, target_, ec);
  if (ec) {
    failure.Set(kExitCreateFailed, MessageText(MsgCannotCreate, PathToUtf8(target_)));
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace pack
