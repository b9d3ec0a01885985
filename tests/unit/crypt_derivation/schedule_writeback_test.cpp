// Faults in the SHA-1 side effect old archives depend on: without keep-input, whole blocks
// hashed straight from the caller's data must be left holding W64..W79 (little-endian),
// bytes that went through the context's buffer must stay as they were, and keep-input
// must change nothing. Expected bytes were worked out independently from the description.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crypt/sha1.h"

namespace {

std::string HexOf(const uint8_t* bytes, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; i++) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

std::vector<uint8_t> Counting(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; i++) data[i] = static_cast<uint8_t>(i);
  return data;
}

}  // namespace

TEST(ScheduleWriteBack, WholeBlocksFromTheCallerHoldTheLastScheduleWords) {
  std::vector<uint8_t> data = Counting(192);
  Sha1Context context;
  Sha1Init(context);
  Sha1Update(context, data.data(), 192, false);
  uint32_t digest[5];
  Sha1Final(context, digest, false);
  EXPECT_EQ(digest[0], 0x995b6f0cu);
  EXPECT_EQ(digest[4], 0x47900008u);

  // The first block went through the buffer (the context started empty), so it is intact.
  const std::vector<uint8_t> original = Counting(192);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 64), std::vector<uint8_t>(original.begin(), original.begin() + 64));
  EXPECT_EQ(HexOf(data.data() + 64, 64),
            "bf4c1fecfd0e5daeb0a351424cdca838d6eafac6bb8797aba18195b53a821fa7"
            "9896a0aec3c5ebeda3a48b8c702f4817dbcd5345adbb25334459d9c43f83e35f");
  EXPECT_EQ(HexOf(data.data() + 128, 64),
            "837023d0c1326192f4e71506e9790d9d58647448350919252a0a1e3ed76ff24a"
            "919fa9a7cccae4e2acab84837926411ee8fe60769e881600908d0d10932f4ff3");
}

TEST(ScheduleWriteBack, BufferedBytesAndKeepInputLeaveTheDataAlone) {
  struct Case { uint32_t already_buffered; uint32_t length; bool keep_input; bool changed; };
  const Case cases[] = {
      {0, 127, false, false},  // first 64 via the buffer, 63 left over: no whole block in place
      {0, 128, false, true},   // the second block is whole and hashed in place
      {1, 127, false, true},   // 63 fill the buffer, then 64 in place
      {63, 64, false, false},  // 1 fills the buffer, 63 left over
      {63, 65, false, true},
      {1, 127, true, false},
      {0, 1000, true, false},
  };
  for (const Case& c : cases) {
    Sha1Context context;
    Sha1Init(context);
    std::vector<uint8_t> lead(c.already_buffered, 0x5A);
    if (!lead.empty()) Sha1Update(context, lead.data(), c.already_buffered, c.keep_input);
    std::vector<uint8_t> data = Counting(c.length);
    Sha1Update(context, data.data(), c.length, c.keep_input);
    EXPECT_EQ(data != Counting(c.length), c.changed) << c.already_buffered << "+" << c.length << " keep " << c.keep_input;
  }
}
