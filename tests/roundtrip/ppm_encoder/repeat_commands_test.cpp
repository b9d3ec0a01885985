// Long repeats inside PPM blocks go out as copy and run commands: any slip in the
// distance or length bytes, in where a repeat may reach (the start of the block, a copy
// that overlaps its own output, the longest lengths, the end of the block) or in the
// model seeing the command's symbols but not the copied bytes shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pack/ppm_encoder.h"
#include "tests/roundtrip/lz_encoder/run_decoder.h"
#include "tests/support/random_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& to, const Bytes& what) { to.insert(to.end(), what.begin(), what.end()); }

struct RepeatCase {
  const char* name;
  Bytes data;
};

std::vector<RepeatCase> Cases() {
  std::vector<RepeatCase> cases;
  {
    // Random blocks repeated whole: copies far longer than one command (chains of them).
    Bytes data = RandomBytes(5000, 1);
    const Bytes once = data;
    Append(data, RandomBytes(300, 2));
    Append(data, once);
    Append(data, once);
    cases.push_back({"LongCopiesChained", data});
  }
  {
    // Runs of one byte, the escape byte among them, lengths around the command's limits.
    Bytes data = RandomBytes(200, 3);
    for (size_t length : {63u, 64u, 65u, 259u, 260u, 261u, 1000u}) {
      data.insert(data.end(), length, static_cast<uint8_t>(length));
      Append(data, RandomBytes(20, static_cast<uint32_t>(length)));
    }
    cases.push_back({"Runs", data});
  }
  {
    // A period of 2 and of 7: copies overlapping their own output.
    Bytes data = RandomBytes(100, 4);
    for (int i = 0; i < 400; ++i) data.push_back(i % 2 ? 0x11 : 0x22);
    for (int i = 0; i < 900; ++i) data.push_back(static_cast<uint8_t>("abcdefg"[i % 7]));
    cases.push_back({"OverlappingCopies", data});
  }
  {
    // A repeat that reaches the very last byte of the block.
    Bytes data = RandomBytes(3000, 5);
    Append(data, Bytes(data.begin() + 100, data.begin() + 1100));
    cases.push_back({"RepeatAtTheEnd", data});
  }
  return cases;
}

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class RepeatCommands : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatCommands, EntryComesBackAndRepeatsWereSent) {
  const Bytes& data = GetParam().data;
  PpmEncoder encoder({6, 2});
  const Bytes packed = encoder.EncodeEntry(data.data(), data.size(), false);
  EXPECT_GT(encoder.repeats_sent(), 0);
  RunDecoder decoder;
  EXPECT_TRUE(decoder.Decode(packed, data.size(), false) == data);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RepeatCommands, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// A solid entry after one full of commands: the model must have seen exactly the symbols
// the decoder decoded, or the second entry decodes to garbage.
TEST(RepeatCommands, ModelStaysInStepForTheNextEntry) {
  Bytes first = RandomBytes(2000, 6);
  const Bytes copy = first;
  Append(first, copy);
  first.insert(first.end(), 500, 0x20);
  Bytes second = RandomBytes(3000, 7);
  Append(second, Bytes(first.begin(), first.begin() + 1000));

  PpmEncoder encoder({8, 4});
  RunDecoder decoder;
  const Bytes packed_first = encoder.EncodeEntry(first.data(), first.size(), false);
  const Bytes packed_second = encoder.EncodeEntry(second.data(), second.size(), true);
  EXPECT_TRUE(decoder.Decode(packed_first, first.size(), false) == first);
  EXPECT_TRUE(decoder.Decode(packed_second, second.size(), true) == second);
}

}  // namespace
