// Character-set conversions the writer needs for entry names and comments:
// UTF-8 <-> UTF-16 and UTF-16 -> OEM narrow names (code page 437, the fixed OEM
// table our POSIX side uses). Input comes from the file system and the command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pack {

// Strict decoding (no overlong forms, no surrogates); nothing for invalid input.
std::optional<std::u16string> Utf8ToUtf16(const std::string& text);
// Unpaired surrogates are written as U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);

// One OEM byte per UTF-16 unit, so that narrow[i] lines up with wide[i] as the encoded
// wide form expects; characters the code page lacks become '_'.
std::vector<uint8_t> Utf16ToOem(const std::u16string& text);
// Narrow names as stored without a Unicode form.
std::u16string OemToUtf16(const std::string& text);

}  // namespace pack
