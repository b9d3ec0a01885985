// Filter definitions inside PPM blocks (escape code 3): every byte of the definition is one
// decoded PPM symbol, and a damaged symbol (-1) ends the definition wherever it falls.
#pragma once
#include "unpack/filter_stage.h"
#include "unpack/lz_ppm_model.h"

class PpmFilterSource final : public FilterByteSource {
 public:
  explicit PpmFilterSource(LzPpmModel& model) : model_(model) {}
  int NextDefinitionByte(bool) override { return model_.DecodePpmByte(); }

 private:
  LzPpmModel& model_;
};
