// Decoder of unpack versions 29 and 36: Huffman-coded LZ blocks over a 4 MB circular window,
// with filter definitions and PPM blocks handed to their own stages. Packed bytes come from,
// and unpacked bytes go to, the PackedIo it is given; the packed data is trusted in nothing.
#pragma once
#include <cstdint>

#include "format/lz_alphabet.h"
#include "unpack/bit_reader.h"
#include "unpack/filter_stage.h"
#include "unpack/huffman_table.h"
#include "unpack/lz_ppm_model.h"
#include "unpack/lz_window.h"
#include "unpack/ppm_model.h"

class PackedIo;

class LzDecoder {
 public:
  explicit LzDecoder(PackedIo* io);
  ~LzDecoder();
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  // Allocates the window and the input buffer and does a full reset; false when memory
  // is short (the caller reports it). Until it succeeds, DecodeEntry does nothing.
  bool AllocateWindow();
  // Unpacked size of the next entry: output beyond it is not written.
  void SetExpectedSize(int64_t size);
  // Decodes one entry; a solid entry continues from the previous one's window and tables.
  // Damaged data ends the entry early: the caller's CRC over the output reports it.
  void DecodeEntry(int unpack_version, bool solid);

  // The model that decodes PPM blocks: the decoder's own unless another is given (tests
  // script one); the decoder does not own a given model.
  void UsePpmModel(LzPpmModel* model) { ppm_model = model; }
  // The heap a PPM block asked for could not be allocated (the caller reports it).
  bool PpmHeapFailed() const { return ppm.HeapFailed(); }

 private:
  enum class BlockKind { kLz, kPpm };

  void FullReset();
  void PerEntryReset();
  bool ReadCodeTables();
  bool ReadBlockEnd();
  // The main loop keeps the read position and write_pos in locals; the match decoders take
  // and return them.
  void DecodeLzBlocks();
  uint32_t DecodeLongMatch(BitCache& at, uint32_t symbol, uint32_t write_pos);
  uint32_t DecodeShortMatch(BitCache& at, uint32_t symbol, uint32_t write_pos);
  uint32_t DecodeRepeatMatch(BitCache& at, uint32_t symbol, uint32_t write_pos);
  void PushDistance(uint32_t distance);
  // The rest of a PPM step whose first byte was the escape character or -1 (damage);
  // false ends the entry.
  bool DecodePpmEscape(int symbol);
  // PPM steps for as long as the main loop's refill and flush checks would stay quiet;
  // false ends the entry.
  bool DecodePpmRun();
  // The model's next byte, called directly when the model is the decoder's own.
  int NextPpmByte() { return ppm_model == &ppm ? ppm.DecodePpmByte() : ppm_model->DecodePpmByte(); }
  // Makes room for a match of up to length bytes; false when the entry has reached its size,
  // or when a filter range still being filled holds back so much that no room can be made.
  bool FlushIfShortOfRoom(uint32_t length);
  // Copies a match to write_pos; returns the (masked) position after it.
  uint32_t CopyMatch(uint32_t write_pos, uint32_t length, uint32_t distance);

  BitReader reader;
  LzWindow out;  // window, positions and the write stage's counters
  FilterStage filters;  // stored filter programs, pending runs and the filter machine

  uint32_t recent_distances[4] = {};  // index 0 newest
  uint32_t last_distance = 0;         // the last match, repeated by symbol 258
  uint32_t last_length = 0;
  uint32_t prev_low_offset = 0;       // low four distance bits of the last long match
  uint32_t low_offset_repeats = 0;    // long matches still to reuse prev_low_offset

  HuffmanTable main_table;
  HuffmanTable distance_table;
  HuffmanTable low_offset_table;
  HuffmanTable repeat_length_table;
  HuffmanTable length_code_table;
  uint8_t stored_lengths[kCodeLengthCount] = {};  // base of the delta coding of new tables
  bool tables_ready = false;

  BlockKind block_kind = BlockKind::kLz;
  int ppm_escape = 2;
  bool ppm_failed = false;
  PpmModel ppm;  // its heap is freed with the decoder
  LzPpmModel* ppm_model = &ppm;
};
