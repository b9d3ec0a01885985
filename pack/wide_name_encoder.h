// Encoder of the encoded wide name form: the bytes that follow the narrow name and its
// zero byte. It chooses the high byte and the codes that give the shortest encoding.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// narrow[i] must be the narrow form of wide[i] (one byte per unit), without a zero byte.
std::vector<uint8_t> EncodeWideName(const std::vector<uint8_t>& narrow, const std::u16string& wide);

}  // namespace pack
