// The marker is looked for exactly where readers look: at offset 0, or from offset 7 in
// the first 512 KB, so whatever this copies is what an installer will open; a valid
// main header must follow it.
#include "pack/installer_assembly.h"

#include <algorithm>
#include <fstream>

#include "format/archive_format.h"
#include "pack/archive_blocks.h"
#include "pack/header_bytes.h"
#include "pack/pack_messages.h"
#include "pack/path_text.h"
#include "pack/replacing_output.h"
#include "pack/sfx_stub.h"

namespace pack {
namespace {

constexpr size_t kSearchWindow = 0x80000 - 16 + kMinStubSize;  // offset 7 + the reader's buffer
constexpr size_t kCopyChunk = 1 << 20;

std::optional<uint64_t> FindMarker(const std::vector<uint8_t>& head) {
  if (head.size() >= kMarker.size() && std::equal(kMarker.begin(), kMarker.end(), head.begin())) return 0;
  if (head.size() <= kMinStubSize) return std::nullopt;
  const auto found = std::search(head.begin() + kMinStubSize, head.end(), kMarker.begin(), kMarker.end());
  if (found == head.end() || static_cast<size_t>(found - head.begin()) > kMaxStubSize) return std::nullopt;
  return static_cast<uint64_t>(found - head.begin());
}

// Room after the search window for the main header of a marker found at its very end.
constexpr size_t kMainHeaderRoom = 64;

// Seven matching bytes are not yet an archive: a complete main header with its own CRC
// must follow, or the installer would report damage only on the user's machine.
bool MainHeaderFollows(const std::vector<uint8_t>& head, uint64_t marker) {
  const size_t at = static_cast<size_t>(marker) + kMarker.size();
  if (head.size() < at + size_t{qel_format::kMainHeaderSize} || head[at + 2] != qel_format::kMainBlock) return false;
  const size_t size = head[at + 5] | static_cast<size_t>(head[at + 6]) << 8;
  if (size < size_t{qel_format::kMainHeaderSize} || head.size() < at + size) return false;
  const std::vector<uint8_t> header(head.begin() + static_cast<std::ptrdiff_t>(at),
                                    head.begin() + static_cast<std::ptrdiff_t>(at + size));
  return HeaderCrc16(header) == (head[at] | head[at + 1] << 8);
}

}  // namespace

void AssembleInstaller(const std::vector<uint8_t>& stub, const std::filesystem::path& archive,
                       const std::filesystem::path& installer) {
  std::ifstream in(archive, std::ios::binary);
  if (!in) throw PackError(Exit::OpenFailed, MessageText(MsgCannotOpen, PathToUtf8(archive)));
  std::vector<uint8_t> chunk(std::max(kCopyChunk, kSearchWindow + kMainHeaderRoom));
  in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(kSearchWindow + kMainHeaderRoom));
  chunk.resize(static_cast<size_t>(in.gcount()));
  const std::optional<uint64_t> marker = FindMarker(chunk);
  if (!marker || !MainHeaderFollows(chunk, *marker))
    throw PackError(Exit::Fatal, MessageText(MsgUnknownFormat, "") + ": " + PathToUtf8(archive));

  ReplacingOutput output;
  output.Open(installer);
  std::ofstream& out = output.Stream();
  out.write(reinterpret_cast<const char*>(stub.data()), static_cast<std::streamsize>(stub.size()));
  out.write(reinterpret_cast<const char*>(chunk.data() + *marker), static_cast<std::streamsize>(chunk.size() - *marker));
  chunk.resize(kCopyChunk);
  while (out && in) {
    in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    out.write(reinterpret_cast<const char*>(chunk.data()), in.gcount());
  }
  if (in.bad()) throw PackError(Exit::Fatal, MessageText(MsgReadError, PathToUtf8(archive)));
  if (!out) throw PackError(Exit::WriteFailed, MessageText(MsgWriteError, PathToUtf8(installer)));
  output.Commit();
}

}  // namespace pack
