// The automatic choice between LZ and PPM blocks: text-like data is tried both ways on a
// sample, and PPM is taken when it wins there by a clear margin. Large entries are judged
// part by part, so text and binary parts of one file each get the kind that suits them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/lz_encoder.h"
#include "pack/ppm_encoder.h"
#include "pack/ppm_mixed_encoder.h"

// The PPM settings of the automatic choice: a heap that extraction can afford anywhere.
inline constexpr PpmSettings kAutomaticPpmSettings{8, 32};

class PpmChooser {
 public:
  PpmChooser();
  // Whether these bytes should go into PPM blocks.
  bool PrefersPpm(const uint8_t* data, size_t size);
  // The entry cut into parts of one kind each (adjacent parts of a kind joined).
  std::vector<EntryPiece> Plan(const uint8_t* data, size_t size);

 private:
  LzEncoder lz_trial_;
  PpmEncoder ppm_trial_;
};
