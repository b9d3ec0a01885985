// Choice and limits of the name forms; the encoders themselves live in
// text_encoding.cpp and wide_name_encoder.cpp.
#include "pack/entry_name.h"

#include "pack/text_encoding.h"
#include "pack/wide_name_encoder.h"

namespace pack {
namespace {

bool IsAscii(const std::u16string& name) {
  for (char16_t unit : name)
    if (unit >= 0x80) return false;
  return true;
}

[[noreturn]] void Reject(const std::u16string& name, const char* why) {
  throw PackError(Exit::Fatal, "cannot store the name \"" + Utf16ToUtf8(name) + "\": " + why);
}

}  // namespace

// The name is checked for emptiness and zero units first, then encoded in the chosen form. The
// size limits are checked before anything is returned.
EncodedName EncodeEntryName(const std::u16string& name, NameForm form) {
  if (name.empty()) Reject(name, "empty name");
  // A zero unit is refused because the encoded wide form uses a zero byte to end its narrow part.
  if (name.find(u'\0') != std::u16string::npos) Reject(name, "zero character");

  EncodedName encoded;
  if (form == NameForm::kUtf8) {
    // The unit count is checked first; the UTF-8 byte length is checked against the field limit
    // afterwards.
    if (name.size() > kMaxUtf8NameUnits) Reject(name, "name too long");
    const std::string utf8 = Utf16ToUtf8(name);
    if (utf8.size() > kMaxNameFieldBytes) Reject(name, "name too long");
    encoded.bytes.assign(utf8.begin(), utf8.end());
    encoded.unicode = true;
    return encoded;
  }

  const std::vector<uint8_t> narrow = Utf16ToOem(name);
  if (narrow.size() > kMaxNarrowNameBytes || name.size() > kMaxWideNameUnits) Reject(name, "name too long");
  encoded.bytes = narrow;
  // Under kAuto an ASCII name stays plain narrow, and the unicode flag stays unset.
  if (form == NameForm::kAuto && IsAscii(name)) return encoded;

  // The wide part is encoded relative to the narrow bytes. The sum, narrow + 1 + wide, must fit in
  // 4095 bytes.
  encoded.bytes.push_back(0);
  const std::vector<uint8_t> wide = EncodeWideName(narrow, name);
  encoded.bytes.insert(encoded.bytes.end(), wide.begin(), wide.end());
  if (encoded.bytes.size() > kMaxNameFieldBytes) Reject(name, "name too long");
  encoded.unicode = true;
  return encoded;
}

}  // namespace pack
