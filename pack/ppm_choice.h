// The automatic choice between LZ and PPM blocks for an entry: text-like data is tried
// both ways on a sample, and PPM is taken when it wins there by a clear margin.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pack/lz_encoder.h"
#include "pack/ppm_encoder.h"

// The PPM settings of the automatic choice: a heap that extraction can afford anywhere.
inline constexpr PpmSettings kAutomaticPpmSettings{8, 32};

class PpmChooser {
 public:
  PpmChooser();
  // Whether the entry's data should go into PPM blocks.
  bool PrefersPpm(const uint8_t* data, size_t size);

 private:
  LzEncoder lz_trial_;
  PpmEncoder ppm_trial_;
};
