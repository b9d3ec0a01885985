// Writes one archive onto a seekable stream: optional stub, marker and main header,
// the comment sub-block, entries (packed data given in memory or stored data copied
// from a stream), and the end-of-archive block. Compressors and encryption plug in by
// filling the header's method, unpack version, sizes, solid flag and salt.
#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "pack/archive_blocks.h"
#include "pack/pack_error.h"

namespace pack {

struct ArchiveComment {
  std::vector<uint8_t> data;  // ANSI bytes, or UTF-16LE units when utf16
  bool utf16 = false;
  LocalTime time;
};

// Called with the number of data bytes just written.
using ProgressCallback = std::function<void(uint64_t bytes)>;

// Every operation throws when it fails; the output is then unfinished and is dropped.
class ArchiveWriter {
 public:
  // archive_name only names the archive in messages.
  ArchiveWriter(std::ostream& out, std::string archive_name)
      : out_(out), archive_name_(std::move(archive_name)) {}

  // Anything that precedes the marker, such as an sfx module.
  void WriteStub(const std::vector<uint8_t>& stub);
  // With header_password (ASCII, NUL-terminated, kept alive and wiped by the caller)
  // every later block is encrypted: an 8-byte salt in clear, then the header padded to
  // whole AES blocks; the main header announces it. The headers' key derivation follows
  // main.encrypt_version (29 when absent).
  void BeginArchive(const MainHeaderFields& main, const char* header_password = nullptr);
  // The archive comment; it must precede the first entry to be found by readers.
  void AddComment(const ArchiveComment& comment);
  // An entry whose packed data is ready; header sizes and CRC are the caller's.
  void AddEntry(const FileHeaderFields& header, const uint8_t* packed, size_t packed_size);
  // A stored entry copied from source: expected_size bytes, CRC computed on the way.
  // Fails when the source delivers another amount (it changed while being read);
  // source_name names it in messages.
  void AddStoredEntry(FileHeaderFields header, std::istream& source, const std::string& source_name,
                      uint64_t expected_size, const ProgressCallback& progress);
  void FinishArchive(const EndBlockFields& end = {});

 private:
  void Write(const uint8_t* data, size_t size);
  void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
  void WriteHeader(const FileHeaderFields& header);
  // A block header after the main header, encrypted when headers are.
  void WriteBlock(const std::vector<uint8_t>& header);
  // Throws the write failure when the stream has failed.
  void CheckStream();

  std::ostream& out_;
  std::string archive_name_;
  bool has_entries_ = false;
  const char* header_password_ = nullptr;
  uint8_t header_version_ = qel_format::kDecoderVersionA;
};

}  // namespace pack
