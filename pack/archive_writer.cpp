// Block sequencing and data copying. Stored data is streamed in fixed chunks: the
// header goes out first with the final sizes and is rewritten in place once the CRC is
// known (the sizes fix the header's length, the CRC does not change it).
#include "pack/archive_writer.h"

#include <algorithm>

#include "pack/entry_encryption.h"
#include "pack/pack_messages.h"
#include "unpack/crc32.h"

namespace pack {
namespace {

// One buffer of this size is reused for the whole copy of a stored entry.
constexpr size_t kCopyChunk = 1 << 20;

}  // namespace

void ArchiveWriter::CheckStream() {
  // Every write is followed by this check, so a failed stream ends the run with exit code 5.
  if (!out_) throw PackError(Exit::WriteFailed, MessageText(MsgWriteError, archive_name_));
}

void ArchiveWriter::Write(const uint8_t* data, size_t size) {
  out_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CheckStream();
}

void ArchiveWriter::WriteHeader(const FileHeaderFields& header) { WriteBlock(BuildFileHeader(header)); }

void ArchiveWriter::WriteBlock(const std::vector<uint8_t>& header) {
  // With header encryption each block gets a fresh salt, written in front of the sealed copy; the
  // caller's bytes are not changed.
  if (header_password_ == nullptr) return Write(header);
  Salt salt{};
  std::vector<uint8_t> sealed = header;
  EncryptUnderFreshSalt(header_password_, header_version_, sealed, salt);
  Write(salt.data(), salt.size());
  Write(sealed);
}

void ArchiveWriter::WriteStub(const std::vector<uint8_t>& stub) { Write(stub); }

void ArchiveWriter::BeginArchive(const MainHeaderFields& main, const char* header_password) {
  MainHeaderFields fields = main;
  if (header_password != nullptr) fields.flags |= qel_format::kMainEncryptedHeaders;
  // Marker and main header always go out in clear: the header password is kept only after them, so
  // encryption starts with the next block.
  Write(kMarker.data(), kMarker.size());
  Write(BuildMainHeader(fields));
  header_password_ = header_password;
  // Headers are sealed with version 29 when the main header names no encryption version.
  header_version_ = fields.encrypt_version.value_or(qel_format::kDecoderVersionA);
}

void ArchiveWriter::AddComment(const ArchiveComment& comment) {
  // has_entries_ is set by the two entry methods, so a comment is accepted only before any entry.
  if (has_entries_) throw PackError(Exit::Fatal, "the archive comment must precede the entries");
  FileHeaderFields header;
  header.block_type = qel_format::kSubBlock;
  header.packed_size = header.unpacked_size = comment.data.size();
  header.data_crc = Crc32Of(comment.data.data(), comment.data.size());
  header.times.modification = comment.time;
  header.method = qel_format::kMethodStored;
  header.attributes = comment.utf16 ? qel_format::kSubBlockUnicodeText : 0;
  header.name.bytes = {'C', 'M', 'T'};
  if (header_password_ == nullptr) {
    WriteHeader(header);
    return Write(comment.data);
  }
  // Behind encrypted headers the comment's text is hidden as well.
  std::vector<uint8_t> sealed = comment.data;
  Salt salt{};
  EncryptUnderFreshSalt(header_password_, header_version_, sealed, salt);
  header.flags |= qel_format::kEncrypted;
  header.salt = salt;
  header.packed_size = sealed.size();
  WriteHeader(header);
  Write(sealed);
}

void ArchiveWriter::AddEntry(const FileHeaderFields& header, const uint8_t* packed, size_t packed_size) {
  // Checked before anything is written or has_entries_ is set.
  if (header.packed_size != packed_size) throw PackError(Exit::Fatal, "packed size does not match the header");
  has_entries_ = true;
  WriteHeader(header);
  Write(packed, packed_size);
}

void ArchiveWriter::AddStoredEntry(FileHeaderFields header, std::istream& source, const std::string& source_name,
                                   uint64_t expected_size, const ProgressCallback& progress) {
  has_entries_ = true;
  header.method = qel_format::kMethodStored;
  header.packed_size = header.unpacked_size = expected_size;
  // Zero holds the CRC's place; the sizes are final already, so the rewritten header keeps the
  // same length.
  header.data_crc = 0;
  const std::streampos header_pos = out_.tellp();
  WriteHeader(header);

  std::vector<uint8_t> chunk(kCopyChunk);
  // The running CRC starts all ones and is complemented once the copy ends.
  uint32_t crc = 0xFFFFFFFFu;
  uint64_t copied = 0;
  while (copied < expected_size) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), expected_size - copied));
    source.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(want));
    const size_t got = static_cast<size_t>(source.gcount());
    // A source that ends early leaves the loop here; the size check below reports it.
    if (got == 0) break;
    crc = Crc32(crc, chunk.data(), got);
    Write(chunk.data(), got);
    copied += got;
    if (progress) progress(got);
  }
  if (source.bad()) throw PackError(Exit::Fatal, MessageText(MsgReadError, source_name));
  // peek also catches a source holding bytes beyond the expected size.
  if (copied != expected_size || source.peek() != std::char_traits<char>::eof())
    throw PackError(Exit::Fatal, source_name + ": the file changed size while it was being archived");

  header.data_crc = ~crc;
  const std::streampos end_pos = out_.tellp();
  // The header is rewritten in place, then writing resumes at the end so later blocks follow the
  // data.
  out_.seekp(header_pos);
  WriteHeader(header);
  out_.seekp(end_pos);
  CheckStream();
}

void ArchiveWriter::FinishArchive(const EndBlockFields& end) {
  // The end block goes through WriteBlock, so it is sealed too under a header password; the flush
  // lets buffered write errors surface before the last check.
  WriteBlock(BuildEndBlock(end));
  out_.flush();
  CheckStream();
}

}  // namespace pack
