// Temporary name: the target's name with the process id, so two runs never share it.
#include "pack/replacing_output.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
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
  std::_Exit(static_cast<int>(Exit::UserBreak));
}

// The file the new one replaces: the target itself, or the file a linked target leads
// to, so the link survives. Nothing for a pipe, a device, a folder or a dangling link,
// which renaming over would destroy or turn into a plain file.
std::optional<std::filesystem::path> FileToReplace(const std::filesystem::path& target) {
  std::error_code ec;
  const std::filesystem::file_status own = std::filesystem::symlink_status(target, ec);
  if (own.type() == std::filesystem::file_type::not_found) return target;
  ec.clear();
  const std::filesystem::path file =
      std::filesystem::is_symlink(own) ? std::filesystem::canonical(target, ec) : target;
  if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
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

void ReplacingOutput::Open(const std::filesystem::path& target) {
  shown_name_ = PathToUtf8(target);
  const std::optional<std::filesystem::path> file = FileToReplace(target);
  if (!file) throw PackError(Exit::CreateFailed, MessageText(MsgCannotCreate, shown_name_) + ": not a regular file");
  target_ = *file;
  temporary_ = target_;
  temporary_ += PathFromUtf8(".qeltmp" + std::to_string(QEL_PROCESS_ID()));
  stream_.open(temporary_, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!stream_) {
    temporary_.clear();
    throw PackError(Exit::CreateFailed, MessageText(MsgCannotCreate, shown_name_));
  }
  SetPending(temporary_);
}

void ReplacingOutput::Commit() {
  stream_.close();
  if (!stream_) throw PackError(Exit::WriteFailed, MessageText(MsgWriteError, shown_name_));
  pending = 0;
  std::error_code ec;
  std::filesystem::rename(temporary_, target_, ec);
  if (ec) throw PackError(Exit::CreateFailed, MessageText(MsgCannotCreate, shown_name_));
  committed_ = true;
}

}  // namespace pack
