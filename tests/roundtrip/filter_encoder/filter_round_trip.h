// Round trips through the module's decoder: data packed with filter runs by the LZ
// encoder, unpacked by LzDecoder, which runs the filters the stream defines.
#pragma once
#include <cstdint>
#include <vector>

#include "pack/filter_planner.h"
#include "pack/lz_encoder.h"
#include "tests/roundtrip/lz_encoder/memory_packed_io.h"
#include "unpack/lz_decoder.h"

inline std::vector<uint8_t> DecodeStream(const std::vector<uint8_t>& packed, size_t size) {
  MemoryPackedIo io(packed);
  LzDecoder decoder(&io);
  if (!decoder.AllocateWindow()) return {};
  decoder.SetExpectedSize(static_cast<int64_t>(size));
  decoder.DecodeEntry(kLzUnpackVersion, false);
  return io.unpacked();
}

inline std::vector<uint8_t> PackFiltered(const pack::FilteredEntry& entry, int level = kLzDefaultLevel) {
  LzEncoder encoder(level);
  return encoder.EncodeEntry(entry.data.data(), entry.data.size(), false, entry.definitions);
}
