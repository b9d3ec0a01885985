// LzEncoder: level settings, the encoder state that lasts through a solid run, and the
// per-entry loop (append to the window, parse segment by segment, split into blocks).
#include "pack/lz_encoder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "pack/lz_bit_writer.h"
#include "pack/lz_block_splitter.h"
#include "pack/lz_block_writer.h"
#include "pack/lz_match_finder.h"
#include "pack/lz_parser.h"
#include "pack/lz_statistics.h"

namespace {

enum class ParseKind { kLazy, kOptimal };

struct LevelSettings {
  lz::MatchFinder::Settings finder;
  ParseKind parse;
  // Input bytes per splitting segment: the granularity at which new tables may start. Each
  // segment costs a few table builds to weigh, which the fast levels feel; the best level
  // follows the changing content of executables (code, tables, debugging data) closely.
  size_t segment_size;
  size_t split_lookback;  // the most segments a table change may be moved back over
  uint32_t lazy_limit;        // lazy parse: shorter matches are weighed against the next byte's
  uint32_t insert_limit = 0;  // lazy parse: longer matches enter only their ends (0: all)
};

constexpr size_t kFastSegmentSize = size_t{256} << 10;

constexpr auto kBuckets = lz::MatchFinder::Index::kBuckets;
constexpr auto kChains = lz::MatchFinder::Index::kChains;

// Fast levels are bound by cache misses in the 4 MB window. A hash chain costs one or two
// misses per step, so they search hash buckets instead: the few latest positions of each
// 4-byte hash in one cache line, with a tag per position that keeps other prefixes from
// costing a look at the data. Their tables stay within the core's cache, they skip the
// short-match tables, and the positions inside long matches (mostly runs and repeated
// blocks that the bucket already holds) are not entered.
constexpr LevelSettings kLevelSettings[] = {
    {{15, 2, 16, false, kBuckets}, ParseKind::kLazy, kFastSegmentSize, 1, 0, 16},  // -m1: greedy
    {{15, 4, 24, false, kBuckets}, ParseKind::kLazy, kFastSegmentSize, 1, 4, 32},  // -m2
    {{16, 4, 32, false, kBuckets}, ParseKind::kLazy, kFastSegmentSize, 1, 12, 32}, // -m3
    {{18, 32, 96, true, kChains}, ParseKind::kOptimal, size_t{64} << 10, 1, 0},    // -m4
    {{18, 192, 192, true, kChains}, ParseKind::kOptimal, size_t{8} << 10, 8, 0},     // -m5
};

const LevelSettings& SettingsFor(int level) {
  if (level < kLzFastestLevel || level > kLzBestLevel) {
    throw std::invalid_argument("LZ compression level must be " + std::to_string(kLzFastestLevel) +
                                ".." + std::to_string(kLzBestLevel) + ", not " +
                                std::to_string(level));
  }
  return kLevelSettings[level - kLzFastestLevel];
}

}  // namespace

// Everything a decoder keeps from one solid entry to the next, mirrored on this side.
class LzEncoderState {
 public:
  explicit LzEncoderState(const LevelSettings& settings)
      : settings_(settings),
        finder_(settings.finder) {}

  std::vector<uint8_t> Encode(const uint8_t* data, size_t size, bool solid,
                              const std::vector<LzFilterDefinition>& filters, LzStreamEnd end) {
    CheckFilterStarts(filters, size);
    if (!solid || !started_) FullReset();
    started_ = true;
    lz::BitWriter out;
    writer_.UseFilterDefinitions(&filters);
    lz::BlockSplitter splitter(writer_, out, settings_.split_lookback);
    std::vector<lz::Symbol>& symbols = splitter.open_symbols();
    lz::SymbolStats stats;
    size_t next_filter = 0;
    for (size_t done = 0; done < size;) {
      const size_t piece = std::min(size - done, lz::MatchFinder::kMaxAppend);
      const uint32_t begin = finder_.Append(data + done, piece);
      const uint32_t end = begin + static_cast<uint32_t>(piece);
      for (uint32_t segment = begin; segment < end;) {
        uint32_t segment_end =
            static_cast<uint32_t>(std::min<size_t>(end, segment + settings_.segment_size));
        const size_t segment_start = symbols.size();
        // A filtered range starts where the decoder stands when it reads the definition,
        // so the parse stops at each range and the definition leads the next segment.
        const uint64_t offset = done + (segment - begin);
        for (; next_filter < filters.size() && filters[next_filter].start == offset; ++next_filter) {
          lz::Symbol definition;
          definition.main = kFilterSymbol;
          definition.distance_extra = static_cast<uint32_t>(next_filter);
          symbols.push_back(definition);
        }
        if (next_filter < filters.size() && filters[next_filter].start < offset + (segment_end - segment)) {
          segment_end = segment + static_cast<uint32_t>(filters[next_filter].start - offset);
        }
        Parse(segment, segment_end, symbols, segment_start, stats);
        splitter.AddSegment(segment_start, stats);
        segment = segment_end;
      }
      done += piece;
    }
    if (end == LzStreamEnd::kEntryEnd) {
      splitter.FinishEntry();
    } else {
      splitter.HandOver();
    }
    writer_.UseFilterDefinitions(nullptr);
    return out.Finish();
  }

  // Matches may reach these bytes later, as the decoder's window holds them.
  void AddDecodedElsewhere(const uint8_t* data, size_t size) {
    for (size_t done = 0; done < size;) {
      const size_t piece = std::min(size - done, lz::MatchFinder::kMaxAppend);
      const uint32_t begin = finder_.Append(data + done, piece);
      finder_.InsertRange(begin, begin + static_cast<uint32_t>(piece));
      done += piece;
    }
  }

 private:
  static void CheckFilterStarts(const std::vector<LzFilterDefinition>& filters, size_t size) {
    for (size_t i = 0; i < filters.size(); ++i) {
      if (filters[i].start >= size || (i > 0 && filters[i].start < filters[i - 1].start)) {
        throw std::invalid_argument("filter definitions must be sorted and start inside the entry");
      }
    }
  }

  void FullReset() {
    finder_.Reset();
    history_ = lz::DistanceHistory{};
    writer_.Reset();
    model_.Forget();
  }

  // Parses [begin, end) into symbols, after those already there, and counts the symbols from
  // first_counted on in stats.
  void Parse(uint32_t begin, uint32_t end, std::vector<lz::Symbol>& symbols, size_t first_counted,
             lz::SymbolStats& stats) {
    if (settings_.parse == ParseKind::kOptimal) {
      lz::ParseOptimal(finder_, history_, begin, end, settings_.finder.nice_length, model_, symbols);
    } else {
      lz::ParseLazy(finder_, history_, begin, end, settings_.lazy_limit, settings_.insert_limit, model_,
                    symbols);
    }
    stats = lz::SymbolStats{};
    for (size_t i = first_counted; i < symbols.size(); ++i) stats.Add(symbols[i]);
    if (settings_.parse != ParseKind::kOptimal) model_.Learn(stats, symbols.size() - first_counted);
  }

  LevelSettings settings_;
  lz::MatchFinder finder_;
  lz::DistanceHistory history_;
  lz::BlockWriter writer_;
  lz::PriceModel model_;
  bool started_ = false;
};

LzEncoder::LzEncoder(int level)
    : level_(level), state_(std::make_unique<LzEncoderState>(SettingsFor(level))) {}

LzEncoder::~LzEncoder() = default;

std::vector<uint8_t> LzEncoder::EncodeEntry(const uint8_t* data, size_t size, bool solid) {
  return state_->Encode(data, size, solid, {}, LzStreamEnd::kEntryEnd);
}

std::vector<uint8_t> LzEncoder::EncodeEntry(const uint8_t* data, size_t size, bool solid,
                                            const std::vector<LzFilterDefinition>& filters) {
  return state_->Encode(data, size, solid, filters, LzStreamEnd::kEntryEnd);
}

std::vector<uint8_t> LzEncoder::EncodePiece(const uint8_t* data, size_t size, bool solid,
                                            LzStreamEnd end, const std::vector<LzFilterDefinition>& filters) {
  return state_->Encode(data, size, solid, filters, end);
}

void LzEncoder::AddDecodedElsewhere(const uint8_t* data, size_t size) {
  state_->AddDecodedElsewhere(data, size);
}
