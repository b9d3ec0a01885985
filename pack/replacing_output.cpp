// Temporary name: the target's name with the process id, so two runs never share it.
#include "pack/replacing_output.h"

#include <string>

#include "pack/path_text.h"
#include "pack/pack_messages.h"

#ifdef _WIN32
#include <process.h>
#define QEL_PROCESS_ID _getpid
#else
#include <unistd.h>
#define QEL_PROCESS_ID getpid
#endif

namespace pack {

ReplacingOutput::~ReplacingOutput() {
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
  return true;
}

bool ReplacingOutput::Commit(PackFailure& failure) {
  stream_.close();
  if (!stream_) {
    failure.Set(kExitWriteFailed, MessageText(MsgWriteError, PathToUtf8(target_)));
    return false;
  }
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
