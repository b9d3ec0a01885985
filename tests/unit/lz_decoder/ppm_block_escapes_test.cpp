// The LZ decoder's side of PPM blocks, driven by a scripted model: the block-kind switch
// at a table header, the escape codes (literal escape, matches, new tables, end, damage),
// and room in the window for PPM matches longer than the LZ margin.
#include <gtest/gtest.h>

#include <deque>

#include "tests/unit/lz_decoder/lz_test_model.h"
#include "tests/unit/lz_decoder/lz_test_stream.h"
#include "unpack/lz_ppm_model.h"

using namespace lztest;

namespace {

// Hands out a fixed list of byte results; -1 once it runs out. Its block header is one
// byte, whose low bits give the escape character (0 keeps the caller's).
class ScriptedPpm : public LzPpmModel {
 public:
  std::deque<int> script;
  int headers_read = 0;
  int extra_header_bytes = 0;  // read through NextInputByte after the header byte
  bool InitFromStream(BitReader& input, int& escape) override {
    uint8_t header = input.NextInputByte();
    for (int i = 0; i < extra_header_bytes; i++) input.NextInputByte();
    headers_read++;
    if ((header & 0x80) == 0) return false;
    if (header & 0x7F) escape = header & 0x7F;
    return true;
  }
  int DecodePpmByte() override {
    if (script.empty()) return -1;
    int v = script.front();
    script.pop_front();
    return v;
  }
};

struct PpmRun {
  MemoryIo io;
  ScriptedPpm model;
  LzDecoder decoder{&io};
  PpmRun() {
    EXPECT_TRUE(decoder.AllocateWindow());
    decoder.UsePpmModel(&model);
  }
  std::vector<uint8_t> Decode(std::vector<uint8_t> stream, int64_t size, bool solid = false) {
    io.NextEntry(std::move(stream));
    decoder.SetExpectedSize(size);
    decoder.DecodeEntry(29, solid);
    return io.output;
  }
};

}  // namespace

TEST(PpmBlockEscapes, EscapeCodes) {
  PpmRun run;
  // Escape character 2 after a full reset.
  run.model.script = {'a', 'b', 'c',
                      2, 1,             // the escape character as a literal
                      2, 5, 3,          // 3 + 4 = 7 bytes at distance 1
                      2, 4, 0, 0, 6, 0, // 0 + 32 bytes at distance 6 + 2 = 8
                      2, 9,             // unknown code: literal escape character
                      'z', 2, 2,        // end of entry
                      'n', 'o'};
  ExpectedOutput e;
  for (int c : {int('a'), int('b'), int('c'), 2}) e.Literal(uint8_t(c));
  e.Match(7, 1);
  e.Match(32, 8);
  e.Literal(2);
  e.Literal('z');
  EXPECT_EQ(run.Decode({0x80}, 1000), e.bytes);
  EXPECT_EQ(run.model.script.size(), 2u);
}

TEST(PpmBlockEscapes, EscapeCharacterFromTheHeader) {
  PpmRun run;
  run.model.script = {2, 'q', 7, 1, 7, 2};
  EXPECT_EQ(AsText(run.Decode({0x87}, 100)), "\x02q\x07");
}

TEST(PpmBlockEscapes, DamageEndsTheEntry) {
  struct Case { std::deque<int> script; std::string out; };
  const Case cases[] = {
      {{'a', -1, 'b'}, "a"},          // model reports damage
      {{'a', 2, -1, 'b'}, "a"},       // damage after the escape
      {{'a', 2, 4, 0, -1}, "a"},      // inside a match
      {{'a', 2, 5, -1}, "a"},
      {{'a', 2, 3, -1}, "a"},         // damage inside a filter definition
  };
  for (const Case& c : cases) {
    PpmRun run;
    run.model.script = c.script;
    EXPECT_EQ(AsText(run.Decode({0x80}, 100)), c.out);
  }
}

TEST(PpmBlockEscapes, NewTablesSwitchBackToLz) {
  LzStreamWriter w;
  w.bits.Put(0x80, 8);  // PPM block header byte
  w.Tables(EveryCodeLengths(), false);
  w.Literals("LZ");
  w.EndOfEntry(false);
  PpmRun run;
  run.model.script = {'p', 2, 0};
  EXPECT_EQ(AsText(run.Decode(w.Finish(), 3)), "pLZ");
  EXPECT_EQ(run.model.headers_read, 1);
}

TEST(PpmBlockEscapes, LongMatchWithLittleRoomLeftInTheWindow) {
  // Run matches of 259 fill the window to 270 bytes short of its end; then a 287-byte
  // match must not overwrite bytes that were not passed on yet.
  PpmRun run;
  ExpectedOutput e;
  for (int c = 0; c < 64; c++) { run.model.script.push_back(c + 10); e.Literal(uint8_t(c + 10)); }
  while (e.bytes.size() + 259 <= 0x400000 - 270) {
    run.model.script.insert(run.model.script.end(), {2, 5, 255});
    e.Match(259, 1);
  }
  while (e.bytes.size() < 0x400000 - 270) { run.model.script.push_back('k'); e.Literal('k'); }
  run.model.script.insert(run.model.script.end(), {2, 4, 0, 0, 30, 255});
  e.Match(287, 32);
  for (int c = 0; c < 300; c++) { run.model.script.push_back('A' + c % 26); e.Literal(uint8_t('A' + c % 26)); }
  run.model.script.insert(run.model.script.end(), {2, 2});
  std::vector<uint8_t> out = run.Decode({0x80}, int64_t(e.bytes.size()));
  ASSERT_EQ(out.size(), e.bytes.size());
  EXPECT_TRUE(out == e.bytes);
}

TEST(PpmBlockEscapes, ModelReadingFarPastTheInput) {
  // A model may pull bytes long after the packed data ended; the byte position stops inside
  // the input buffer and the entry ends at the main loop's next refill check.
  for (int extra : {10, 40000, 100000}) {
    PpmRun run;
    run.model.extra_header_bytes = extra;
    for (int i = 0; i < 1000; i++) run.model.script.push_back('x');
    std::vector<uint8_t> stream(50000, 0x11);
    stream[0] = 0x80;
    std::vector<uint8_t> out = run.Decode(stream, 1000);
    EXPECT_LE(out.size(), 1000u) << extra;
  }
}
