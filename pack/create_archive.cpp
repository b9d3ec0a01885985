// Entry by entry: folders as empty entries, files stored by streaming or packed in
// memory. Every time goes through the SOURCE_DATE_EPOCH clamp.
#include "pack/create_archive.h"

#include <fstream>

#include "pack/entry_encryption.h"
#include "pack/entry_packing.h"
#include "pack/path_text.h"
#include "pack/replacing_output.h"
#include "unpack/crc32.h"
#include "pack/pack_messages.h"

namespace pack {
namespace {

// Encrypted data is padded and encrypted in memory, whole.
constexpr uint64_t kMaxEncryptedEntrySize = uint64_t{1} << 30;

// Turns each input item into a file header and hands it to the ArchiveWriter. It holds the writer,
// options and progress callback by reference, so they must outlive it. packer_ remembers whether a
// solid run has started, so items must be added in archive order.
class EntryWriter {
 public:
  EntryWriter(ArchiveWriter& writer, const CreateOptions& options, const ProgressCallback& progress)
      : writer_(writer), options_(options), progress_(progress),
        packer_(options.level, options.solid, options.ppm, options.filters) {}

  void Add(const InputItem& item) {
    FileHeaderFields header;
    header.name = EncodeEntryName(item.entry_name, options_.name_form);
    header.host_os = qel_format::kHostWin32;
    header.attributes = item.meta.attributes;
    // The modification time passes through the SOURCE_DATE_EPOCH clamp before it becomes local
    // time.
    header.times.modification = ToLocalTime(ClampTime(item.meta.modification, options_.time_clamp));
    if (item.meta.is_directory) {
      // A folder carries no data: it gets the directory dictionary value, shifted into the field,
      // and an empty body.
      header.dictionary = qel_format::kDirectoryDictionary >> qel_format::kDictionaryShift;
      return writer_.AddEntry(header, nullptr, 0);
    }
    // Checked before the file is opened, since encryption pads and encrypts the whole body in
    // memory.
    if (options_.password != nullptr && item.meta.size > kMaxEncryptedEntrySize)
      throw PackError(Exit::Fatal, PathToUtf8(item.source) + ": files over 1 GiB cannot be encrypted yet");
    // The whole file is read into memory when the packer will try it or when a password is set;
    // only unencrypted files the packer skips are streamed.
    const bool in_memory = packer_.Compresses(item.meta.size) || options_.password != nullptr;
    return in_memory ? AddPacked(item, header) : AddStored(item, header);
  }

 private:
  void AddStored(const InputItem& item, FileHeaderFields& header) {
    std::ifstream in(item.source, std::ios::binary);
    if (!in) throw PackError(Exit::OpenFailed, MessageText(MsgCannotOpen, PathToUtf8(item.source)));
    writer_.AddStoredEntry(header, in, PathToUtf8(item.source), item.meta.size, progress_);
  }

  void AddPacked(const InputItem& item, FileHeaderFields& header) {
    const std::vector<uint8_t> data = ReadWholeFile(item.source);
    // The size was taken earlier from the metadata, so a file that grew or shrank since then is
    // refused rather than written with wrong sizes.
    if (data.size() != item.meta.size)
      throw PackError(Exit::Fatal, PathToUtf8(item.source) + ": the file changed size while it was being archived");
    std::optional<std::vector<uint8_t>> packed;
    if (packer_.Compresses(data.size())) packed = packer_.Pack(data, header);
    // With no packed result the entry is stored, so both sizes equal the data size and the CRC is
    // taken over the raw bytes.
    if (!packed) {
      header.packed_size = header.unpacked_size = data.size();
      header.data_crc = Crc32Of(data.data(), data.size());
    }
    header.unpack_version = options_.unpack_version;
    if (options_.password != nullptr) {
      // A stored entry that must be encrypted gets a copy, because data is const and encryption
      // works in place.
      if (!packed) packed = data;
      Encrypt(*packed, header);
    }
    const std::vector<uint8_t>& body = packed ? *packed : data;
    writer_.AddEntry(header, body.data(), body.size());
    // Progress counts unpacked bytes, and only after the entry has been written.
    if (progress_) progress_(data.size());
  }

  // Pads and encrypts body in place under a fresh salt, and marks the header.
  void Encrypt(std::vector<uint8_t>& body, FileHeaderFields& header) {
    // packed_size becomes the padded length, for example 100 bytes becomes 112.
    Salt salt{};
    EncryptUnderFreshSalt(options_.password, header.unpack_version, body, salt);
    header.flags |= qel_format::kEncrypted;
    header.salt = salt;
    header.packed_size = body.size();
  }

  ArchiveWriter& writer_;
  const CreateOptions& options_;
  const ProgressCallback& progress_;
  EntryPacker packer_;
};

}  // namespace

// The stub, the main header, the comment, the entries and the end block are written in that order.
// Readers find the comment only before the first entry. The target is replaced only when Commit is
// reached.
void CreateArchive(const std::filesystem::path& archive, const std::vector<InputItem>& items,
                   const CreateOptions& options, const ProgressCallback& progress) {
  ReplacingOutput output;
  output.Open(archive);
  ArchiveWriter writer(output.Stream(), PathToUtf8(archive));
  MainHeaderFields main;
  if (options.solid) main.flags |= qel_format::kMainSolid;
  if (options.encrypt_headers) main.encrypt_version = options.unpack_version;
  writer.WriteStub(options.stub);
  // The password goes to the writer for headers only when encrypt_headers is set; the entries use
  // it through options regardless.
  writer.BeginArchive(main, options.encrypt_headers ? options.password : nullptr);
  if (options.comment) writer.AddComment(*options.comment);
  EntryWriter entries(writer, options, progress);
  for (const InputItem& item : items) entries.Add(item);
  writer.FinishArchive();
  output.Commit();
}

}  // namespace pack
