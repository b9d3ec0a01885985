// The LZ encoder of `qel`: turns entry data into the Huffman-coded LZ stream of
// unpack version 29 (4 MB window, repeat and short matches, tables per block).
// Trusts nothing about its input; output decodes with any decoder of that stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The unpack version to record in the file header of every entry this encoder packs.
inline constexpr int kLzUnpackVersion = 29;

// Compression levels: 1 fastest ... 5 smallest; 3 is the default. Level 0 (store) is
// the writer's business and is not accepted here.
inline constexpr int kLzFastestLevel = 1;
inline constexpr int kLzDefaultLevel = 3;
inline constexpr int kLzBestLevel = 5;

// How an LZ stream ends: with the end-of-entry mark, or handing the entry on to a block of
// another kind (a PPM block) that the caller appends to the returned bytes.
enum class LzStreamEnd { kEntryEnd, kHandOver };

class LzEncoderState;

// A filter definition to send in front of the entry's byte at `start` (symbol 257 and
// then `bytes`, 8 bits each: the flags byte, its length bytes and the definition). The
// data given with it must already be transformed for the filter; built in pack/filter_*.
struct LzFilterDefinition {
  uint64_t start = 0;
  std::vector<uint8_t> bytes;
};

class LzEncoder {
 public:
  // Throws std::invalid_argument for a level outside kLzFastestLevel..kLzBestLevel.
  explicit LzEncoder(int level = kLzDefaultLevel);
  ~LzEncoder();
  LzEncoder(const LzEncoder&) = delete;
  LzEncoder& operator=(const LzEncoder&) = delete;

  // The packed stream of one entry. With solid = false the stream stands alone (the
  // decoder starts from a full reset). With solid = true it continues the previous
  // call's window, recent distances and tables, exactly as a decoder does for an entry
  // whose header carries the solid flag; the first entry of a run may pass either.
  // Every stream ends with the end-of-entry mark, so size 0 gives a short, valid stream.
  std::vector<uint8_t> EncodeEntry(const uint8_t* data, size_t size, bool solid);
  // The same with filter definitions, sorted by start, each start below size. Throws
  // std::invalid_argument otherwise.
  std::vector<uint8_t> EncodeEntry(const uint8_t* data, size_t size, bool solid,
                                   const std::vector<LzFilterDefinition>& filters);

  // Entries that mix LZ and PPM blocks are sent in pieces: an entry opens with an LZ piece
  // (solid as for EncodeEntry; it may be empty), and every piece but the last ends with
  // kHandOver. The bytes a PPM block decodes to go to AddDecodedElsewhere, so the window
  // stays in step; an LZ piece after it passes solid = true and starts with new tables.
  // Filter definitions as for EncodeEntry, their starts relative to the piece.
  std::vector<uint8_t> EncodePiece(const uint8_t* data, size_t size, bool solid, LzStreamEnd end,
                                   const std::vector<LzFilterDefinition>& filters = {});
  void AddDecodedElsewhere(const uint8_t* data, size_t size);

  int level() const { return level_; }

 private:
  int level_;
  std::unique_ptr<LzEncoderState> state_;
};
