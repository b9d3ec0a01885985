// One channel of the audio filter's predictor, one byte at a time as the filter rule gives it.
// The reference decoder runs it on coded bytes and the test encoder runs it to make them, so
// the two cannot drift apart.
#pragma once
#include <cstdint>
#include <cstdlib>

namespace filtertest {

struct AudioReferenceChannel {
  int prev = 0, prevdelta = 0, d1 = 0, d2 = 0, d3 = 0, k1 = 0, k2 = 0, k3 = 0;
  uint32_t errors[7] = {};
  uint32_t n = 0;  // bytes taken

  // The next byte's prediction (the three differences move along first).
  uint8_t Predict() {
    d3 = d2;
    d2 = prevdelta - d1;
    d1 = prevdelta;
    return uint8_t((8u * uint32_t(prev) + uint32_t(k1) * uint32_t(d1) + uint32_t(k2) * uint32_t(d2) +
                    uint32_t(k3) * uint32_t(d3)) >> 3);
  }

  // The byte predicted as `predicted` and coded as `coded`: returns the output byte and adds
  // its error terms, adapting the weights after every 32nd byte (the first one included).
  uint8_t Take(uint8_t predicted, uint8_t coded) {
    const int r = int(predicted) - int(coded);
    prevdelta = int8_t(uint8_t(r - prev));
    prev = r;
    const int d = int(int8_t(coded)) * 8;
    const int tried[7] = {d, d - d1, d + d1, d - d2, d + d2, d - d3, d + d3};
    for (int k = 0; k < 7; k++) errors[k] += uint32_t(std::abs(tried[k]));
    if ((n++ & 31) == 0) {
      int best = 0;
      for (int k = 1; k < 7; k++)
        if (errors[k] < errors[best]) best = k;
      for (uint32_t& x : errors) x = 0;
      switch (best) {
        case 1: if (k1 >= -16) k1--; break;
        case 2: if (k1 < 16) k1++; break;
        case 3: if (k2 >= -16) k2--; break;
        case 4: if (k2 < 16) k2++; break;
        case 5: if (k3 >= -16) k3--; break;
        case 6: if (k3 < 16) k3++; break;
        default: break;
      }
    }
    return uint8_t(r);
  }
};

}  // namespace filtertest
