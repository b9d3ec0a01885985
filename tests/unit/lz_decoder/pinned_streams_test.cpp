// Streams worked out bit by bit by hand from the format: the table header with its
// code-length code and zero runs, canonical codes, a match, and the block-end bits.
// A misread bit order, code assignment or run length shows here as different output.
#include <gtest/gtest.h>

#include "tests/unit/lz_decoder/lz_test_stream.h"

using namespace lztest;

TEST(PinnedStreams, LiteralsOnly) {
  // Code-length code: symbols 0, 1, 2 and 19 of length 2 -> codes 00, 01, 10, 11.
  // Main code: 256 length 1 -> 0; 'a', 'b' length 2 -> 10, 11.
  const std::string bits =
      "00"                                   // LZ block, lengths not delta-coded
      "0010 0010 0010 1111 1110 0010"        // code-length code: 2,2,2, 16 zeros (15, 14), 2
      "11 1010110"                           // 97 zeros (19: 11 + 86)
      "10 10"                                // 'a' = 2, 'b' = 2
      "11 1111111  11 0001000"               // 157 zeros: 138 + 19
      "01"                                   // symbol 256 = 1
      "11 1111111  11 0000000"               // 147 zeros: 138, then 11 cut at the 404th
      "10 11 10 0 00";                       // a b a, end of block, end of entry
  EXPECT_EQ(AsText(DecodeOne(BitsFromString(bits), 3)), "aba");
}

TEST(PinnedStreams, LiteralsThenOverlappingMatch) {
  // Code-length code: 2 and 19 of length 2 (00, 01); 1, 3, 18 of length 3 (100, 101, 110).
  // Main code: 'a' 00, 'b' 01, 274 10 (length 2); 'c' 110, 256 111 (length 3).
  // Distance code: slot 2 alone, length 1 -> 0.
  const std::string bits =
      "00"
      "0000 0011 0010 0011 1111 1100 0011 0010"  // 0,3,2,3, 14 zeros (15, 12), 3, 2
      "01 1010110"                               // 97 zeros
      "00 00 101"                                // 'a' 2, 'b' 2, 'c' 3
      "01 1111111  01 0000111"                   // 156 zeros: 138 + 18
      "101"                                      // 256 = 3
      "01 0000110"                               // 17 zeros
      "00"                                       // 274 = 2
      "01 0001111"                               // 26 zeros (main 275..298, distance 0..1)
      "100"                                      // distance slot 2 = 1
      "01 1011011"                               // 102 zeros to the end
      "00 01 110"                                // a b c
      "10 0"                                     // 274: length 3 + 3 = 6; slot 2: distance 3
      "111 00";                                  // end of block, end of entry
  EXPECT_EQ(AsText(DecodeOne(BitsFromString(bits), 9)), "abcabcabc");
}
