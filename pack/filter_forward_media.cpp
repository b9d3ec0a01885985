// Forward transforms of the filters that write their output after their input: DELTA,
// RGB and AUDIO. The decoder reads the sent bytes channel after channel from the front,
// so each transform emits them in that order while it predicts exactly as the decoder
// does from the bytes already rebuilt.
#include <cstdlib>

#include "pack/filter_forward.h"

namespace pack {

std::vector<uint8_t> ForwardDelta(const uint8_t* block, uint32_t length, uint32_t channels) {
  std::vector<uint8_t> sent;
  sent.reserve(length);
  for (uint32_t c = 0; c < channels; ++c) {
    uint8_t previous = 0;
    for (uint32_t p = c; p < length; p += channels) {
      sent.push_back(static_cast<uint8_t>(previous - block[p]));
      previous = block[p];
    }
  }
  return sent;
}

std::vector<uint8_t> ForwardRgb(const uint8_t* block, uint32_t length, uint32_t width, uint32_t red) {
  // The decoder ends by adding green to the bytes on either side of it; take it off first.
  std::vector<uint8_t> rebuilt(block, block + length);
  for (uint32_t i = red; i + 2 < length; i += 3) {
    rebuilt[i] = static_cast<uint8_t>(rebuilt[i] - rebuilt[i + 1]);
    rebuilt[i + 2] = static_cast<uint8_t>(rebuilt[i + 2] - rebuilt[i + 1]);
  }
  const int64_t w = int64_t{width} - 3;
  std::vector<uint8_t> sent;
  sent.reserve(length);
  for (uint32_t c = 0; c < 3; ++c) {
    int prev = 0;
    for (uint32_t i = c; i < length; i += 3) {
      int prediction = prev;
      if (int64_t{i} - w >= 3) {
        const int up = rebuilt[i - w];
        const int upleft = rebuilt[i - w - 3];
        const int pred = prev + up - upleft;
        const int pa = std::abs(pred - prev);
        const int pb = std::abs(pred - up);
        const int pc = std::abs(pred - upleft);
        prediction = (pa <= pb && pa <= pc) ? prev : (pb <= pc ? up : upleft);
      }
      sent.push_back(static_cast<uint8_t>(prediction - rebuilt[i]));
      prev = rebuilt[i];
    }
  }
  return sent;
}

namespace {

// One byte channel of the audio predictor: three adaptive weights over the last deltas,
// re-tuned every 32 bytes towards the variant with the smallest error sum.
class AudioPredictor {
 public:
  uint8_t Predict() {
    d3_ = d2_;
    d2_ = prev_delta_ - d1_;
    d1_ = prev_delta_;
    const uint32_t sum = 8u * static_cast<uint32_t>(prev_) + static_cast<uint32_t>(k1_ * d1_) +
                         static_cast<uint32_t>(k2_ * d2_) + static_cast<uint32_t>(k3_ * d3_);
    return static_cast<uint8_t>((sum >> 3) & 0xFF);
  }

  // After Predict: the byte sent (b) and the value it rebuilds (prediction - b).
  void Learn(uint8_t prediction, uint8_t b) {
    const int r = int{prediction} - int{b};
    prev_delta_ = static_cast<int8_t>(r - prev_);
    prev_ = r;
    const int d = static_cast<int8_t>(b) * 8;
    const int variants[7] = {d, d - d1_, d + d1_, d - d2_, d + d2_, d - d3_, d + d3_};
    for (int j = 0; j < 7; ++j) errors_[j] += static_cast<uint32_t>(std::abs(variants[j]));
    if ((count_ & 31) == 0) Retune();
    ++count_;
  }

 private:
  void Retune() {
    int best = 0;
    for (int j = 1; j < 7; ++j) {
      if (errors_[j] < errors_[best]) best = j;
    }
    for (uint32_t& e : errors_) e = 0;
    switch (best) {
      case 1: if (k1_ >= -16) --k1_; break;
      case 2: if (k1_ < 16) ++k1_; break;
      case 3: if (k2_ >= -16) --k2_; break;
      case 4: if (k2_ < 16) ++k2_; break;
      case 5: if (k3_ >= -16) --k3_; break;
      case 6: if (k3_ < 16) ++k3_; break;
      default: break;
    }
  }

  int prev_ = 0;
  int prev_delta_ = 0;
  int d1_ = 0, d2_ = 0, d3_ = 0;
  int k1_ = 0, k2_ = 0, k3_ = 0;
  uint32_t errors_[7] = {};
  uint32_t count_ = 0;
};

}  // namespace

std::vector<uint8_t> ForwardAudio(const uint8_t* block, uint32_t length, uint32_t channels) {
  std::vector<uint8_t> sent;
  sent.reserve(length);
  for (uint32_t c = 0; c < channels; ++c) {
    AudioPredictor predictor;
    for (uint32_t i = c; i < length; i += channels) {
      const uint8_t prediction = predictor.Predict();
      const uint8_t b = static_cast<uint8_t>(prediction - block[i]);
      sent.push_back(b);
      predictor.Learn(prediction, b);
    }
  }
  return sent;
}

}  // namespace pack
