// The standard filters: a filter definition whose code has one of these lengths and CRC-32
// values runs as the numbered native filter instead of being interpreted. The decoder
// recognises them by this table and the encoder forges code that matches it.
#pragma once
#include <cstdint>

enum NativeFilter : uint32_t {
  kNativeE8 = 1, kNativeE8E9 = 2, kNativeItanium = 3, kNativeRgb = 4,
  kNativeAudio = 5, kNativeDelta = 6, kNativeUpcase = 7,
};

struct StandardFilter {
  uint32_t code_length;
  uint32_t crc;
  NativeFilter number;
};
inline constexpr StandardFilter kStandardFilters[] = {
    {53, 0xAD576887u, kNativeE8},      {57, 0x3CD7E57Eu, kNativeE8E9},
    {120, 0x3769893Fu, kNativeItanium}, {29, 0x0E06077Du, kNativeDelta},
    {149, 0x1C2C5DC8u, kNativeRgb},    {216, 0xBC85E701u, kNativeAudio},
    {40, 0x46B9C560u, kNativeUpcase},
};
