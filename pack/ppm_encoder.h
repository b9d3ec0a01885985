// PPM blocks of the unpack version 29 stream: a block header (new model with its order and
// heap size, or a continuation of the model the decoder holds, optionally a new escape
// byte), the bytes coded by the PPM model with escape codes among them for filter
// definitions and long repeats, and an escape code that ends the block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pack/lz_encoder.h"
#include "pack/ppm_match_finder.h"

// Model order and heap size of PPM blocks. Orders 2..16, then 19, 22, ... 64 (what the
// block header can express); heaps of 1..256 MB, which the decoder must allocate too.
struct PpmSettings {
  int order = 6;
  int megabytes = 16;
};

// Empty when the block header can carry the settings, otherwise what is wrong with them.
std::string PpmSettingsError(const PpmSettings& settings);
// Throws std::invalid_argument with that message.
void CheckPpmSettings(const PpmSettings& settings);

// How a PPM block hands on: the entry ends, or a new block (LZ or PPM) follows.
enum class PpmBlockEnd { kEntryEnd, kNextBlock };

namespace ppmenc {
class Model;
}

class PpmEncoder {
 public:
  explicit PpmEncoder(const PpmSettings& settings);
  ~PpmEncoder();
  PpmEncoder(const PpmEncoder&) = delete;
  PpmEncoder& operator=(const PpmEncoder&) = delete;

  // The decoder's full reset (a non-solid entry): its escape byte is 2 again, and the next
  // block starts a new model.
  void FullReset();
  // A byte-aligned PPM block for data, appended to out. It continues the model of the last
  // block unless there is none or new_model is set. Each filter definition (offsets into
  // data, sorted, each below size) goes just before the byte it starts at.
  void EncodeBlock(const uint8_t* data, size_t size, bool new_model, PpmBlockEnd end,
                   std::vector<uint8_t>& out, const std::vector<LzFilterDefinition>& filters = {});

  // A whole entry as one PPM block. A solid entry continues the model and the escape byte
  // of the previous call; the stream before it must have left the decoder without LZ
  // tables (true after a PPM entry, and for the first entry of a run).
  std::vector<uint8_t> EncodeEntry(const uint8_t* data, size_t size, bool solid);

  // Times the model ran out of heap and started over since it was constructed.
  int model_restarts() const;
  // Repeats sent as copy or run commands since it was constructed.
  int repeats_sent() const { return repeats_sent_; }

 private:
  PpmSettings settings_;
  std::unique_ptr<ppmenc::Model> model_;
  int escape_ = 2;  // the decoder's escape byte
  bool model_lost_ = false;  // the next block must start a new model
  PpmMatchFinder matches_;
  int repeats_sent_ = 0;
};
