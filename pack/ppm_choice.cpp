// Trial encoding behind PpmChooser (see ppm_choice.h). The trials differ from the real
// encoders in one way that favours neither kind much: they learn from parts of both kinds,
// the real encoders only from parts of their own.
#include "pack/ppm_choice.h"

#include <vector>

namespace {

// Below this, block headers decide more than the coding does.
constexpr size_t kMinimumEntry = 512;
// The LZ trial runs at a middle level; the best level gains some percent on it, so PPM
// must beat the trial by more than that.
constexpr int kTrialLzLevel = kLzDefaultLevel;
constexpr size_t kPpmSharePercent = 90;
// A shorter order than the real one: as good a judge on these sizes, and faster.
constexpr PpmSettings kTrialPpmSettings{8, 32};

// Parts judged on their own. Executables change their kind of content every hundred
// kilobytes or so (code, resources, debugging tables and strings); a switch of block kind
// (new tables, a new block header) costs little against what the right kind saves there.
constexpr size_t kPartSize = size_t{64} << 10;

}  // namespace

PpmChooser::PpmChooser() : lz_trial_(kTrialLzLevel), ppm_trial_(kTrialPpmSettings) {}

std::vector<EntryPiece> PpmChooser::Plan(const uint8_t* data, size_t size) {
  std::vector<EntryPiece> plan;
  ppm_trial_.FullReset();
  std::vector<uint8_t> ppm_bytes;
  for (size_t done = 0; done < size || plan.empty();) {
    // The last part takes up to half a part more rather than leave a scrap to judge alone.
    const size_t left = size - done;
    const size_t part = left <= kPartSize + kPartSize / 2 ? left : kPartSize;
    const size_t lz_size =
        lz_trial_.EncodePiece(data + done, part, done > 0, LzStreamEnd::kHandOver).size();
    const size_t ppm_start = ppm_bytes.size();
    // As the real encoder, a PPM part after an LZ part starts a new model.
    const bool new_model = !plan.empty() && plan.back().kind == BlockKind::kLz;
    ppm_trial_.EncodeBlock(data + done, part, new_model, PpmBlockEnd::kNextBlock, ppm_bytes);
    const size_t ppm_size = ppm_bytes.size() - ppm_start;
    const BlockKind kind = size >= kMinimumEntry && ppm_size * 100 < lz_size * kPpmSharePercent
                               ? BlockKind::kPpm
                               : BlockKind::kLz;
    if (!plan.empty() && plan.back().kind == kind) {
      plan.back().size += part;
    } else {
      plan.push_back({part, kind});
    }
    done += part;
  }
  return plan;
}
