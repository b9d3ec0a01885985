// The automatic choice between LZ and PPM blocks at the best level: the entry is cut into
// parts, and each part is packed both ways by trial encoders that run through the whole
// entry, so that each trial sees the context the real encoder will have. PPM is taken
// where it wins by a clear margin.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/lz_encoder.h"
#include "pack/ppm_encoder.h"
#include "pack/ppm_mixed_encoder.h"

// The PPM settings of the automatic choice: a heap that extraction can afford anywhere. A
// long order pays on both text and the code and debugging data of executables.
inline constexpr PpmSettings kAutomaticPpmSettings{16, 32};

class PpmChooser {
 public:
  PpmChooser();
  // The entry cut into parts of one kind each (adjacent parts of a kind joined).
  std::vector<EntryPiece> Plan(const uint8_t* data, size_t size);

 private:
  LzEncoder lz_trial_;
  PpmEncoder ppm_trial_;
};
