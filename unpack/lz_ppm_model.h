// The PPM model as the LZ decoder sees it: it starts on a block header read from the bit
// input and then yields one byte at a time. The model itself lives behind this interface so
// the LZ decoder does not depend on how it is built.
#pragma once

class BitReader;

class LzPpmModel {
 public:
  // Reads a PPM block header at the reader's (byte-aligned) position through
  // NextInputByte; escape is the decoder's escape character, in and out. False means the
  // block cannot be decoded.
  virtual bool InitFromStream(BitReader& input, int& escape) = 0;
  // 0..255, or -1 for damaged data.
  virtual int DecodePpmByte() = 0;

 protected:
  ~LzPpmModel() = default;
};
