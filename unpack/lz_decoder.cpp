// Main loop of the LZ decoder: literals, matches, repeat and last-match shortcuts, block
// ends, and PPM blocks through their model. Every match copy stays inside the window, and
// the write stage flushes before a match could reach data not yet passed on.
#include "unpack/lz_decoder.h"

#include <cstdlib>
#include <cstring>

#include "unpack/lz_window_flush.h"
#include "unpack/ppm_filter_source.h"

// The match decoders are called from the hot loop only: inlined there, the loop's local
// read position stays in registers.
#define QEL_HOT_INLINE [[gnu::always_inline]] inline

namespace {

// Longest LZ match: length slot 27 with all five extra bits (258), plus two for distances
// from 0x40000.
constexpr uint32_t kMaxLzMatchLength = 260;
// Most a main-loop turn writes: one literal, then a literal or the longest match. Each turn
// starts with more free window than this, so no turn reaches bytes not yet passed on, and a
// full window never looks empty.
constexpr uint32_t kMaxTurnOutput = 1 + kMaxLzMatchLength;
// One fill of the bit cache serves a literal and a repeat match (15 + 15 + 15 + 5 bits); a
// long match fills again before its distance (15 + 14 + 15 bits).
static_assert(15 + 15 + 15 + 5 <= BitCache::kFilledBits && 15 + 14 + 15 <= BitCache::kFilledBits,
              "a turn outruns the bit cache");
// Most input a turn consumes: a literal (15 bits) and a long match (15 + 5 + 15 + 14 + 15
// bits), 79 bits, which move the byte position on by at most 10.
constexpr uint32_t kMaxTurnInput = 10;
constexpr uint32_t kLongMatchMinLength = 3;
constexpr uint32_t kRepeatMatchMinLength = 2;
constexpr uint32_t kShortMatchLength = 2;
// Fast copies move this many bytes per step; closer sources repeat byte by byte.
constexpr uint32_t kCopyStep = 8;

inline void CopyStep(uint8_t* to, const uint8_t* from) {
  uint64_t step;
  std::memcpy(&step, from, kCopyStep);
  std::memcpy(to, &step, kCopyStep);
}

// Second symbol after the PPM escape character.
constexpr int kPpmNewTables = 0;
constexpr int kPpmEndOfEntry = 2;
constexpr int kPpmFilterDefinition = 3;
constexpr int kPpmLongMatch = 4;
constexpr int kPpmRunMatch = 5;
constexpr uint32_t kPpmLongMatchMinLength = 32, kPpmLongMatchMinDistance = 2;
constexpr uint32_t kPpmRunMatchMinLength = 4;

}  // namespace

LzDecoder::LzDecoder(PackedIo* io) {
  reader.AttachSource(io);
  out.sink = io;
}

LzDecoder::~LzDecoder() { std::free(out.window); }

bool LzDecoder::AllocateWindow() {
  if (!reader.Allocate()) return false;
  // Zeroed, so matches reaching before the first byte of output copy zeros.
  if (out.window == nullptr) out.window = static_cast<uint8_t*>(std::calloc(kWindowSize, 1));
  if (out.window == nullptr) return false;
  FullReset();
  return true;
}

void LzDecoder::SetExpectedSize(int64_t size) { out.expected_size = size; }

void LzDecoder::FullReset() {
  tables_ready = false;
  std::memset(recent_distances, 0, sizeof recent_distances);
  last_length = last_distance = 0;
  std::memset(stored_lengths, 0, sizeof stored_lengths);
  out.write_pos = out.flushed_pos = 0;
  ppm_escape = 2;
  filters.ClearFilters();
}

void LzDecoder::PerEntryReset() {
  reader.Reset();
  ppm_failed = false;
  out.written_size = 0;
}

void LzDecoder::DecodeEntry(int unpack_version, bool solid) {
  if (unpack_version != 29 && unpack_version != 36) return;
  if (out.window == nullptr) return;
  if (!solid) FullReset();
  PerEntryReset();
  if (!reader.RefillInput()) return;
  if ((!solid || !tables_ready) && !ReadCodeTables()) return;
  if (ppm_failed) return;

  DecodeLzBlocks();
}

QEL_HOT_INLINE void LzDecoder::PushDistance(uint32_t distance) {
  recent_distances[3] = recent_distances[2];
  recent_distances[2] = recent_distances[1];
  recent_distances[1] = recent_distances[0];
  recent_distances[0] = distance;
}

QEL_HOT_INLINE uint32_t LzDecoder::DecodeLongMatch(BitCache& at, uint32_t symbol, uint32_t write_pos) {
  uint32_t length_slot = symbol - kFirstLongSymbol;
  uint32_t length = kLengthSlots.base[length_slot] + kLongMatchMinLength;
  if (kLengthSlots.bits[length_slot] != 0) length += at.ReadBits(kLengthSlots.bits[length_slot]);
  // Up to 35 bits so far this turn (a literal, this symbol, its length bits); the distance
  // takes up to 44 more.
  at.Fill();

  uint32_t distance_slot = DecodeSymbol(at, distance_table);
  uint32_t distance = kDistanceSlots.base[distance_slot] + 1;
  uint32_t extra_bits = kDistanceSlots.bits[distance_slot];
  if (distance_slot > kLastPlainDistanceSlot) {
    // Slots past 9 carry at least four extra bits; the low four come from the low-offset code.
    if (extra_bits > 4) {
      distance += (at.PeekBits16() >> (20 - extra_bits)) << 4;
      at.SkipBits(extra_bits - 4);
    }
    if (low_offset_repeats > 0) {
      low_offset_repeats--;
      distance += prev_low_offset;
    } else {
      uint32_t low_offset = DecodeSymbol(at, low_offset_table);
      if (low_offset == kLowOffsetRepeatSymbol) {
        distance += prev_low_offset;
        low_offset_repeats = kLowOffsetRepeatCount;
      } else {
        distance += low_offset;
        prev_low_offset = low_offset;
      }
    }
  } else if (extra_bits > 0) {
    distance += at.ReadBits(extra_bits);
  }
  if (distance >= kLongerMatchDistance1) {
    length++;
    if (distance >= kLongerMatchDistance2) length++;
  }
  PushDistance(distance);
  last_distance = distance;
  last_length = length;
  return CopyMatch(write_pos, length, distance);
}

QEL_HOT_INLINE uint32_t LzDecoder::DecodeShortMatch(BitCache& at, uint32_t symbol, uint32_t write_pos) {
  uint32_t slot = symbol - kFirstShortSymbol;
  uint32_t distance = kShortDistanceSlots.base[slot] + 1 + at.ReadBits(kShortDistanceSlots.bits[slot]);
  PushDistance(distance);
  last_distance = distance;
  last_length = kShortMatchLength;
  return CopyMatch(write_pos, kShortMatchLength, distance);
}

QEL_HOT_INLINE uint32_t LzDecoder::DecodeRepeatMatch(BitCache& at, uint32_t symbol, uint32_t write_pos) {
  uint32_t index = symbol - kFirstRepeatSymbol;
  uint32_t distance = recent_distances[index];
  for (; index > 0; index--) recent_distances[index] = recent_distances[index - 1];
  recent_distances[0] = distance;

  uint32_t length_slot = DecodeSymbol(at, repeat_length_table);
  uint32_t length = kLengthSlots.base[length_slot] + kRepeatMatchMinLength;
  if (kLengthSlots.bits[length_slot] != 0) length += at.ReadBits(kLengthSlots.bits[length_slot]);
  last_distance = distance;
  last_length = length;
  return CopyMatch(write_pos, length, distance);
}

bool LzDecoder::ReadBlockEnd() {
  uint32_t bits = reader.PeekBits16();
  if (bits & 0x8000) {
    // 1: another block with new tables follows in this entry.
    reader.SkipBits(1);
    tables_ready = false;
    return ReadCodeTables();
  }
  // 01: the entry ends and the next solid entry starts with tables; 00: it goes on with these.
  reader.SkipBits(2);
  tables_ready = !(bits & 0x4000);
  return false;
}

QEL_HOT_INLINE uint32_t LzDecoder::CopyMatch(uint32_t write_pos, uint32_t length, uint32_t distance) {
  uint8_t* const window = out.window;
  uint32_t dest = write_pos & kWindowMask;
  uint32_t src = (dest - distance) & kWindowMask;
  const uint32_t next_pos = (dest + length) & kWindowMask;

  bool wraps = src + length > kWindowSize || dest + length > kWindowSize;
  if (wraps) {
    for (uint32_t i = 0; i < length; i++) {
      window[dest] = window[src];
      dest = (dest + 1) & kWindowMask;
      src = (src + 1) & kWindowMask;
    }
    return next_pos;
  }
  uint8_t* to = window + dest;
  const uint8_t* from = window + src;
  // A source at least one step behind reads every byte after the copy has written it, as
  // a byte-by-byte copy would; so does one ahead that does not overlap. Only whole steps
  // inside [to, to + length) are written: bytes past it are the oldest in the window and
  // later matches may still read them.
  bool steps_safe = src < dest ? dest - src >= kCopyStep : src - dest >= length;
  if (steps_safe && length >= kCopyStep) {
    uint32_t done = 0;
    for (; done + kCopyStep <= length; done += kCopyStep) CopyStep(to + done, from + done);
    if (done < length) CopyStep(to + length - kCopyStep, from + length - kCopyStep);
  } else if (steps_safe && length >= 4) {
    // Here the ranges do not overlap: read both halves, then write.
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + length - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + length - 4, &tail, 4);
  } else if (distance == 1) {
    std::memset(to, *from, length);
  } else {
    for (uint32_t i = 0; i < length; i++) to[i] = from[i];
  }
  return next_pos;
}

void LzDecoder::DecodeLzBlocks() {
  uint8_t* const window = out.window;
  // Local copies of the hot state: window stores may alias any member, locals they cannot.
  // Every call that reads input or uses the window positions gets them back first.
  BitCache at;
  at.Start(reader.Position());
  int border = reader.ReadBorder();
  uint32_t write_pos = out.write_pos;
  uint32_t flushed_pos = out.flushed_pos;
  bool in_ppm_block = block_kind == BlockKind::kPpm;
  auto hand_back = [&] {
    reader.SetPosition(at.Position());
    out.write_pos = write_pos;
  };
  auto take_again = [&] {
    at.Start(reader.Position());
    border = reader.ReadBorder();
    write_pos = out.write_pos;
    flushed_pos = out.flushed_pos;
    in_ppm_block = block_kind == BlockKind::kPpm;
  };

  // Turns that can run without the refill and flush checks: both would stay quiet.
  uint32_t unchecked_turns = 0;
  for (;;) {
    write_pos &= kWindowMask;
    at.Fill();
    if (unchecked_turns > 0) {
      unchecked_turns--;
    } else {
      if (at.BytePos() > border) {
        hand_back();
        bool refilled = reader.RefillInput();
        take_again();
        if (!refilled) break;
      }
      if (((flushed_pos - write_pos) & kWindowMask) <= kMaxTurnOutput && flushed_pos != write_pos) {
        hand_back();
        FlushWindow(out, filters);
        if (out.written_size > out.expected_size) return;
        flushed_pos = out.flushed_pos;
      }
      if (in_ppm_block) {
        hand_back();
        bool going_on = DecodePpmRun();
        take_again();
        if (!going_on) break;
        continue;
      }
      // Each later turn moves at most kMaxTurnInput bytes on and writes at most
      // kMaxTurnOutput, so for this many turns the read position stays within the border
      // and the free window above the flush threshold.
      int input_room = border - at.BytePos();
      uint32_t window_room = flushed_pos == write_pos ? kWindowSize : (flushed_pos - write_pos) & kWindowMask;
      uint32_t input_turns = input_room > 0 ? uint32_t(input_room) / kMaxTurnInput : 0;
      uint32_t window_turns = (window_room - kMaxTurnOutput - 1) / kMaxTurnOutput;
      unchecked_turns = input_turns < window_turns ? input_turns : window_turns;
    }

    uint32_t symbol = DecodeSymbol(at, main_table);
    if (symbol < kEndOfBlockSymbol) {
      window[write_pos] = uint8_t(symbol);
      write_pos = (write_pos + 1) & kWindowMask;
      // A second symbol fits in this turn: at most 15 bits of the 56 cached, one more
      // window byte, and its match decoding refills the cache as in any turn.
      symbol = DecodeSymbol(at, main_table);
      if (symbol < kEndOfBlockSymbol) {
        window[write_pos++] = uint8_t(symbol);
        continue;
      }
    }
    if (symbol >= kFirstLongSymbol) {
      write_pos = DecodeLongMatch(at, symbol, write_pos);
    } else if (symbol >= kFirstShortSymbol) {
      write_pos = DecodeShortMatch(at, symbol, write_pos);
    } else if (symbol >= kFirstRepeatSymbol) {
      write_pos = DecodeRepeatMatch(at, symbol, write_pos);
    } else if (symbol == kLastMatchSymbol) {
      if (last_length != 0) write_pos = CopyMatch(write_pos, last_length, last_distance);
    } else {
      hand_back();
      bool going_on = symbol == kEndOfBlockSymbol ? ReadBlockEnd() : filters.ReadFilterDefinition(reader, out);
      take_again();
      unchecked_turns = 0;
      if (!going_on) break;
    }
  }
  hand_back();
  // A PPM match may have flushed past the expected size; nothing more is written then.
  if (out.written_size > out.expected_size) return;
  FlushWindow(out, filters);
}

bool LzDecoder::FlushIfShortOfRoom(uint32_t length) {
  if (out.FreeSpace() <= length) FlushWindow(out, filters);
  // A match into bytes not yet passed on would destroy them: the entry ends instead.
  return out.written_size <= out.expected_size && out.FreeSpace() > length;
}

bool LzDecoder::DecodePpmRun() {
  auto going_on = [this] {
    return block_kind == BlockKind::kPpm && !reader.PastBorder() && out.FreeSpace() > kMaxTurnOutput;
  };
  if (ppm_model != &ppm) {
    do {
      // Literals, the common case, are stored here; the rest takes the escape's path.
      int symbol = NextPpmByte();
      if (symbol >= 0 && symbol != ppm_escape) {
        out.window[out.write_pos++] = uint8_t(symbol);
      } else if (!DecodePpmEscape(symbol)) {
        return false;
      }
      out.write_pos &= kWindowMask;
    } while (going_on());
    return true;
  }
  // The decoder's own model stores literals straight into the window, as many as keep the
  // free space above a turn's output (at least one, as a single step would) and the run
  // short of the window's end; it stops early at an escape, damage or the input border.
  do {
    const uint32_t free_space = out.FreeSpace();
    uint32_t room = free_space > kMaxTurnOutput ? free_space - kMaxTurnOutput : 1;
    if (room > kWindowSize - out.write_pos) room = kWindowSize - out.write_pos;
    uint32_t written = 0;
    const int stop = ppm.DecodeRun(out.window + out.write_pos, room, ppm_escape, written);
    out.write_pos = (out.write_pos + written) & kWindowMask;
    if (stop != PpmModel::kRunPaused && !DecodePpmEscape(stop)) return false;
    out.write_pos &= kWindowMask;
  } while (going_on());
  return true;
}

bool LzDecoder::DecodePpmEscape(int symbol) {
  if (symbol < 0) {
    ppm_failed = true;
    return false;
  }
  int code = NextPpmByte();
  switch (code) {
    case kPpmNewTables:
      return ReadCodeTables();
    case kPpmEndOfEntry:
    case -1:
      return false;
    case kPpmFilterDefinition: {
      PpmFilterSource source(*ppm_model);
      return filters.ReadDefinition(source, out);
    }
    case kPpmLongMatch: {
      uint32_t distance = 0;
      for (int i = 0; i < 3; i++) {
        int part = NextPpmByte();
        if (part < 0) return false;
        distance = distance << 8 | uint32_t(part);
      }
      int length = NextPpmByte();
      if (length < 0) return false;
      // PPM matches run up to 287 bytes, past the main loop's margin: room is made first.
      uint32_t total = uint32_t(length) + kPpmLongMatchMinLength;
      if (!FlushIfShortOfRoom(total)) return false;
      out.write_pos = CopyMatch(out.write_pos, total, distance + kPpmLongMatchMinDistance);
      return true;
    }
    case kPpmRunMatch: {
      int length = NextPpmByte();
      if (length < 0) return false;
      uint32_t total = uint32_t(length) + kPpmRunMatchMinLength;
      if (!FlushIfShortOfRoom(total)) return false;
      out.write_pos = CopyMatch(out.write_pos, total, 1);
      return true;
    }
    default:
      // Any other code: the escape character itself was a literal.
      out.window[out.write_pos++] = uint8_t(symbol);
      return true;
  }
}
