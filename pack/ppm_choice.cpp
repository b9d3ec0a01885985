// Sampling and trial encoding behind PpmChooser (see ppm_choice.h). The trials start from
// nothing, while the real entry may continue a solid run; both kinds lose that context
// alike, so the sample still ranks them.
#include "pack/ppm_choice.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kSampleSize = size_t{64} << 10;
// Below this, block headers decide more than the coding does.
constexpr size_t kMinimumEntry = 512;
// Share of text bytes (in 1/100) before a trial is worth its time.
constexpr size_t kTextPercent = 90;
// The trial's LZ runs at a middle level; the best level gains some percent on it, so PPM
// must beat the trial by more than that.
constexpr int kTrialLzLevel = kLzDefaultLevel;
constexpr size_t kPpmSharePercent = 90;

// Parts judged on their own: large enough that a switch of block kind (new tables, a new
// block header) costs little against what the right kind saves.
constexpr size_t kPartSize = size_t{1} << 20;

bool LooksLikeText(const uint8_t* data, size_t size) {
  size_t text = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if ((b >= 0x20 && b < 0x7F) || b == '\n' || b == '\r' || b == '\t' || b >= 0x80) ++text;
  }
  return text * 100 >= size * kTextPercent;
}

}  // namespace

PpmChooser::PpmChooser() : lz_trial_(kTrialLzLevel), ppm_trial_({4, 4}) {}

bool PpmChooser::PrefersPpm(const uint8_t* data, size_t size) {
  if (size < kMinimumEntry) return false;
  const size_t sample = std::min(size, kSampleSize);
  if (!LooksLikeText(data, sample)) return false;
  const size_t lz_size = lz_trial_.EncodeEntry(data, sample, false).size();
  const size_t ppm_size = ppm_trial_.EncodeEntry(data, sample, false).size();
  return ppm_size * 100 < lz_size * kPpmSharePercent;
}

std::vector<EntryPiece> PpmChooser::Plan(const uint8_t* data, size_t size) {
  std::vector<EntryPiece> plan;
  for (size_t done = 0; done < size || plan.empty();) {
    // The last part takes up to half a part more rather than leave a scrap to judge alone.
    const size_t left = size - done;
    const size_t part = left <= kPartSize + kPartSize / 2 ? left : kPartSize;
    const BlockKind kind = PrefersPpm(data + done, part) ? BlockKind::kPpm : BlockKind::kLz;
    if (!plan.empty() && plan.back().kind == kind) {
      plan.back().size += part;
    } else {
      plan.push_back({part, kind});
    }
    done += part;
  }
  return plan;
}
