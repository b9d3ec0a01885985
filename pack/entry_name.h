// The name field of a file header in the form the caller picks: plain narrow (OEM),
// UTF-8, or narrow + zero + encoded wide. Names arrive as UTF-16 with '\' separators.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pack/pack_error.h"

namespace pack {

enum class NameForm {
  kAuto,         // plain for ASCII names, encoded wide form for the rest
  kUtf8,         // every name as UTF-8 with the unicode flag
  kEncodedWide,  // every name as narrow + zero + encoded wide, with the unicode flag
};

// Limits of the reader's name buffers.
constexpr size_t kMaxNarrowNameBytes = 1023;
constexpr size_t kMaxWideNameUnits = 1023;
constexpr size_t kMaxUtf8NameUnits = 1022;  // the UTF-8 decoder keeps one unit less
constexpr size_t kMaxNameFieldBytes = 4095;

struct EncodedName {
  std::vector<uint8_t> bytes;
  bool unicode = false;  // sets the header's unicode_name flag
};

// Throws for an empty name, a zero unit, or a name over the limits above.
EncodedName EncodeEntryName(const std::u16string& name, NameForm form);

}  // namespace pack
