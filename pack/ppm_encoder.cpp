// PPM block framing (see ppm_encoder.h): header bytes, escape byte choice, the escape
// codes inside the coded bytes, and the range coder's start and flush per block.
#include "pack/ppm_encoder.h"

#include <stdexcept>
#include <string>

#include "pack/ppm_encoder_model.h"
#include "pack/ppm_range_encoder.h"

namespace {

constexpr uint8_t kPpmBlockFlag = 0x80;
constexpr uint8_t kNewEscapeFlag = 0x40;
constexpr uint8_t kNewModelFlag = 0x20;
// Codes that follow the escape byte in the coded bytes.
constexpr uint8_t kEscapeNextBlock = 0;
constexpr uint8_t kEscapeLiteral = 1;
constexpr uint8_t kEscapeEntryEnd = 2;
constexpr uint8_t kEscapeFilter = 3;
constexpr uint8_t kEscapeCopy = 4;
constexpr uint8_t kEscapeRun = 5;

// Shorter repeats cost more as commands than the model spends on them: the command's
// symbols are poorly predicted and the model misses the copied bytes as context. Measured
// on C headers and x86 code at order 8: copies of 160 and runs of 64 bytes save 0.2-0.3%.
constexpr uint32_t kCopyWorthLength = 160;
constexpr uint32_t kRunWorthLength = 64;

constexpr int kMinOrder = 2;
constexpr int kMaxDirectOrder = 16;
constexpr int kMaxOrder = 64;
constexpr int kMaxMegabytes = 256;

uint8_t OrderCode(int order) {
  return static_cast<uint8_t>(order <= kMaxDirectOrder ? order - 1 : (order - kMaxDirectOrder) / 3 + 15);
}

// Each literal equal to the escape byte costs a second symbol: take the rarest byte.
uint8_t RarestByte(const uint8_t* data, size_t size) {
  size_t counts[256] = {};
  for (size_t i = 0; i < size; ++i) ++counts[data[i]];
  int rarest = 0;
  for (int b = 1; b < 256; ++b) {
    if (counts[b] < counts[rarest]) rarest = b;
  }
  return static_cast<uint8_t>(rarest);
}

}  // namespace

std::string PpmSettingsError(const PpmSettings& settings) {
  const int order = settings.order;
  const bool order_ok = (order >= kMinOrder && order <= kMaxDirectOrder) ||
                        (order > kMaxDirectOrder && order <= kMaxOrder && (order - kMaxDirectOrder) % 3 == 0);
  if (!order_ok) return "PPM order must be 2..16 or one of 19, 22, ... 64, not " + std::to_string(order);
  if (settings.megabytes < 1 || settings.megabytes > kMaxMegabytes) {
    return "PPM memory must be 1.." + std::to_string(kMaxMegabytes) + " MB, not " +
           std::to_string(settings.megabytes);
  }
  return {};
}

void CheckPpmSettings(const PpmSettings& settings) {
  const std::string error = PpmSettingsError(settings);
  if (!error.empty()) throw std::invalid_argument(error);
}

PpmEncoder::PpmEncoder(const PpmSettings& settings)
    : settings_(settings), model_(std::make_unique<ppmenc::Model>()), matches_(kCopyWorthLength, kRunWorthLength) {
  CheckPpmSettings(settings_);
}

PpmEncoder::~PpmEncoder() = default;

void PpmEncoder::FullReset() {
  escape_ = 2;
  // The decoder keeps its model across a full reset, but an entry that stands alone must
  // not rely on it: the next block starts a new one.
  model_lost_ = true;
}

void PpmEncoder::EncodeBlock(const uint8_t* data, size_t size, bool new_model, PpmBlockEnd end,
                             std::vector<uint8_t>& out, const std::vector<LzFilterDefinition>& filters) {
  new_model = new_model || model_lost_ || !model_->started();
  model_lost_ = false;
  const uint8_t escape = size == 0 ? static_cast<uint8_t>(escape_) : RarestByte(data, size);
  const bool new_escape = escape != escape_;
  out.push_back(static_cast<uint8_t>(kPpmBlockFlag | (new_escape ? kNewEscapeFlag : 0) |
                                     (new_model ? kNewModelFlag : 0) | OrderCode(settings_.order)));
  if (new_model) out.push_back(static_cast<uint8_t>(settings_.megabytes - 1));
  if (new_escape) out.push_back(escape);
  escape_ = escape;
  if (new_model) model_->Start(settings_.order, static_cast<uint32_t>(settings_.megabytes));

  ppmenc::RangeEncoder coder(out);
  const auto command = [&](uint8_t code) {
    model_->EncodeSymbol(coder, escape);
    model_->EncodeSymbol(coder, code);
  };
  matches_.Reset(data, size);
  size_t next_filter = 0;
  for (size_t i = 0; i < size;) {
    for (; next_filter < filters.size() && filters[next_filter].start == i; ++next_filter) {
      command(kEscapeFilter);
      for (const uint8_t b : filters[next_filter].bytes) model_->EncodeSymbol(coder, b);
    }
    // A repeat stops where a filtered range starts: its definition must come first.
    const size_t limit = next_filter < filters.size() ? static_cast<size_t>(filters[next_filter].start) : size;
    const PpmMatch match = matches_.Find(i, limit);
    if (match.distance == 1) {
      command(kEscapeRun);
      model_->EncodeSymbol(coder, static_cast<uint8_t>(match.length - kPpmMinRunLength));
    } else if (match.distance != 0) {
      const uint32_t d = match.distance - kPpmMinCopyDistance;
      command(kEscapeCopy);
      model_->EncodeSymbol(coder, static_cast<uint8_t>(d >> 16));
      model_->EncodeSymbol(coder, static_cast<uint8_t>(d >> 8));
      model_->EncodeSymbol(coder, static_cast<uint8_t>(d));
      model_->EncodeSymbol(coder, static_cast<uint8_t>(match.length - kPpmMinCopyLength));
    } else {
      model_->EncodeSymbol(coder, data[i]);
      if (data[i] == escape) model_->EncodeSymbol(coder, kEscapeLiteral);
      ++i;
      continue;
    }
    ++repeats_sent_;
    matches_.Skip(i + 1, i + match.length);
    i += match.length;
  }
  if (next_filter != filters.size()) throw std::invalid_argument("PPM filter definitions must start inside the block");
  model_->EncodeSymbol(coder, escape);
  model_->EncodeSymbol(coder, end == PpmBlockEnd::kEntryEnd ? kEscapeEntryEnd : kEscapeNextBlock);
  coder.Flush();
}

int PpmEncoder::model_restarts() const { return model_->restarts(); }

std::vector<uint8_t> PpmEncoder::EncodeEntry(const uint8_t* data, size_t size, bool solid) {
  if (!solid) FullReset();
  std::vector<uint8_t> out;
  EncodeBlock(data, size, false, PpmBlockEnd::kEntryEnd, out);
  return out;
}
