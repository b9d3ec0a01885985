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

class EntryWriter {
 public:
  EntryWriter(ArchiveWriter& writer, const CreateOptions& options, const ProgressCallback& progress,
              PackFailure& failure)
      : writer_(writer), options_(options), progress_(progress), failure_(failure),
        packer_(options.level, options.solid, options.ppm, options.filters) {}

  bool Add(const InputItem& item) {
    FileHeaderFields header;
    const std::optional<EncodedName> name = EncodeEntryName(item.entry_name, options_.name_form, failure_);
    if (!name) return false;
    header.name = *name;
    header.host_os = qel_format::kHostWin32;
    header.attributes = item.meta.attributes;
    header.times.modification = ToLocalTime(ClampTime(item.meta.modification, options_.time_clamp));
    if (item.meta.is_directory) {
      header.dictionary = qel_format::kDirectoryDictionary >> qel_format::kDictionaryShift;
      return writer_.AddEntry(header, nullptr, 0);
    }
    if (options_.password != nullptr && item.meta.size > kMaxEncryptedEntrySize) {
      failure_.Set(Exit::Fatal, PathToUtf8(item.source) + ": files over 1 GiB cannot be encrypted yet");
      return false;
    }
    const bool in_memory = packer_.Compresses(item.meta.size) || options_.password != nullptr;
    return in_memory ? AddPacked(item, header) : AddStored(item, header);
  }

 private:
  bool AddStored(const InputItem& item, FileHeaderFields& header) {
    std::ifstream in(item.source, std::ios::binary);
    if (!in) {
      failure_.Set(Exit::OpenFailed, MessageText(MsgCannotOpen, PathToUtf8(item.source)));
      return false;
    }
    return writer_.AddStoredEntry(header, in, PathToUtf8(item.source), item.meta.size, progress_);
  }

  bool AddPacked(const InputItem& item, FileHeaderFields& header) {
    const std::optional<std::vector<uint8_t>> data = ReadWholeFile(item.source, failure_);
    if (!data) return false;
    if (data->size() != item.meta.size) {
      failure_.Set(Exit::Fatal, PathToUtf8(item.source) + ": the file changed size while it was being archived");
      return false;
    }
    std::optional<std::vector<uint8_t>> packed;
    if (packer_.Compresses(data->size())) packed = packer_.Pack(*data, header);
    if (!packed) {
      header.packed_size = header.unpacked_size = data->size();
      header.data_crc = Crc32Of(data->data(), data->size());
    }
    header.unpack_version = options_.unpack_version;
    if (options_.password != nullptr) {
      if (!packed) packed = *data;
      if (!Encrypt(*packed, header)) return false;
    }
    const std::vector<uint8_t>& body = packed ? *packed : *data;
    const bool written = writer_.AddEntry(header, body.data(), body.size());
    if (written && progress_) progress_(data->size());
    return written;
  }

  // Pads and encrypts body in place under a fresh salt, and marks the header.
  bool Encrypt(std::vector<uint8_t>& body, FileHeaderFields& header) {
    Salt salt{};
    if (!EncryptUnderFreshSalt(options_.password, header.unpack_version, body, salt, failure_)) return false;
    header.flags |= qel_format::kEncrypted;
    header.salt = salt;
    header.packed_size = body.size();
    return true;
  }

  ArchiveWriter& writer_;
  const CreateOptions& options_;
  const ProgressCallback& progress_;
  PackFailure& failure_;
  EntryPacker packer_;
};

}  // namespace

bool CreateArchive(const std::filesystem::path& archive, const std::vector<InputItem>& items,
                   const CreateOptions& options, const ProgressCallback& progress, PackFailure& failure) {
  ReplacingOutput output;
  if (!output.Open(archive, failure)) return false;
  ArchiveWriter writer(output.Stream(), PathToUtf8(archive));
  MainHeaderFields main;
  if (options.solid) main.flags |= qel_format::kMainSolid;
  if (options.encrypt_headers) main.encrypt_version = options.unpack_version;
  writer.WriteStub(options.stub);
  writer.BeginArchive(main, options.encrypt_headers ? options.password : nullptr);
  if (options.comment) writer.AddComment(*options.comment);
  EntryWriter entries(writer, options, progress, failure);
  for (const InputItem& item : items)
    if (!entries.Add(item)) break;
  if (!failure.Failed()) writer.FinishArchive();
  if (writer.Failure().Failed()) failure.Set(writer.Failure().exit_code, writer.Failure().message);
  return !failure.Failed() && output.Commit(failure);
}

}  // namespace pack
