// Shortest encoding by dynamic programming over the output positions, once per
// candidate high byte. Codes: 0 low byte, 1 high byte H + low byte, 2 full unit,
// 3 a run copied from the narrow name, or a run of H-page characters that differ
// from the narrow bytes by one constant.
#include "pack/wide_name_encoder.h"

#include <algorithm>
#include <set>

namespace pack {
namespace {

constexpr size_t kMinRun = 2;
// Run lengths 2..129 are stored as length - 2 in the low 7 bits; bit 0x80 marks a corrected run.
constexpr size_t kMaxRun = 0x7F + kMinRun;  // a run length is stored in 7 bits, less 2
constexpr size_t kCodeBits = 2;

enum Code : uint8_t { kLow = 0, kHighPage = 1, kFull = 2, kRun = 3 };

struct Step {
  Code code = kFull;
  size_t length = 1;    // characters produced
  bool corrected = false;
  uint8_t correction = 0;
};

// Finds the cheapest plan for one fixed high byte H. Runs stop where the narrow name ends, so
// narrow may be shorter than wide.
class Planner {
 public:
  Planner(const std::vector<uint8_t>& narrow, const std::u16string& wide, uint8_t high)
      : narrow_(narrow), wide_(wide), high_(high) {}

  // Cost in bits of the cheapest plan, and the plan itself.
  size_t Plan(std::vector<Step>& steps) const {
    const size_t n = wide_.size();
    std::vector<size_t> cost(n + 1, 0);
    std::vector<Step> choice(n);
    // cost[p] is the fewest bits that encode wide[p..n), with cost[n] = 0. Because only a strictly
    // smaller total replaces best, ties keep the single-unit step or the shorter run.
    for (size_t p = n; p-- > 0;) {
      Step best = SingleAt(p);
      size_t best_cost = StepBits(best) + cost[p + 1];
      auto consider = [&](const Step& step) {
        const size_t total = StepBits(step) + cost[p + step.length];
        if (total < best_cost) { best = step; best_cost = total; }
      };
      for (size_t len = kMinRun, limit = CopyRunAt(p); len <= limit; ++len) consider(Step{kRun, len, false, 0});
      if (p < narrow_.size() && (wide_[p] >> 8) == high_) {
        // c is the difference taken mod 256. For example, wide 0x0411 with narrow 0x91 and H = 4
        // gives c = 0x11 - 0x91 = 0x80.
        const uint8_t c = static_cast<uint8_t>((wide_[p] & 0xFF) - narrow_[p]);
        for (size_t len = kMinRun, limit = CorrectedRunAt(p, c); len <= limit; ++len) consider(Step{kRun, len, true, c});
      }
      cost[p] = best_cost;
      choice[p] = best;
    }
    steps.clear();
    // The plan is rebuilt forward by following the choice at each position; an empty wide name
    // yields no steps and a cost of 0.
    for (size_t p = 0; p < n; p += choice[p].length) steps.push_back(choice[p]);
    return cost[0];
  }

 private:
  Step SingleAt(size_t p) const {
    const uint8_t hi = static_cast<uint8_t>(wide_[p] >> 8);
    // Checked before high_, so a page-0 unit uses the low code even when H is 0.
    if (hi == 0) return Step{kLow, 1, false, 0};
    if (hi == high_) return Step{kHighPage, 1, false, 0};
    return Step{kFull, 1, false, 0};
  }

  size_t CopyRunAt(size_t p) const {
    size_t len = 0;
    while (p + len < narrow_.size() && len < kMaxRun && wide_[p + len] == narrow_[p + len]) ++len;
    return len;
  }

  size_t CorrectedRunAt(size_t p, uint8_t c) const {
    size_t len = 0;
    while (p + len < narrow_.size() && len < kMaxRun && (wide_[p + len] >> 8) == high_ &&
           static_cast<uint8_t>((wide_[p + len] & 0xFF) - narrow_[p + len]) == c)
      ++len;
    return len;
  }

  // Low, high-page and plain-run steps cost 10 bits; full and corrected-run steps cost 18. A run
  // of 2 (10 bits) therefore beats two low steps (20 bits).
  static size_t StepBits(const Step& step) {
    size_t bytes = 1;
    if (step.code == kFull || (step.code == kRun && step.corrected)) bytes = 2;
    return kCodeBits + 8 * bytes;
  }

  const std::vector<uint8_t>& narrow_;
  const std::u16string& wide_;
  uint8_t high_;
};

class CodeWriter {
 public:
  // The chosen high byte is the first output byte.
  explicit CodeWriter(uint8_t high) { out_.push_back(high); }

  // Each flag byte holds four 2-bit codes, with the first in the top bits. It is placed before the
  // data of its first code. For example, codes 1, 2, 0 give flag 0x40 | 0x20 | 0 = 0x60.
  void Put(Code code, std::initializer_list<uint8_t> bytes) {
    if (codes_in_flag_ == 4) codes_in_flag_ = 0;
    if (codes_in_flag_ == 0) {
      flag_pos_ = out_.size();
      out_.push_back(0);
    }
    out_[flag_pos_] |= static_cast<uint8_t>(code << (6 - 2 * codes_in_flag_));
    ++codes_in_flag_;
    out_.insert(out_.end(), bytes);
  }

  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
  size_t flag_pos_ = 0;
  int codes_in_flag_ = 0;
};

}  // namespace

std::vector<uint8_t> EncodeWideName(const std::vector<uint8_t>& narrow, const std::u16string& wide) {
  // Tries page 0 and every high byte that occurs in the name. The set iterates in ascending order
  // and only a strictly smaller cost replaces the best, so ties go to the lowest high byte.
  std::set<uint8_t> candidates{0};
  for (char16_t unit : wide) candidates.insert(static_cast<uint8_t>(unit >> 8));

  std::vector<Step> best_steps;
  uint8_t best_high = 0;
  size_t best_cost = SIZE_MAX;
  for (uint8_t high : candidates) {
    std::vector<Step> steps;
    const size_t cost = Planner(narrow, wide, high).Plan(steps);
    if (cost < best_cost) {
      best_cost = cost;
      best_steps = std::move(steps);
      best_high = high;
    }
  }

  CodeWriter writer(best_high);
  size_t p = 0;
  for (const Step& step : best_steps) {
    // p is the position where this step starts; for run steps the unit read here is not written.
    const char16_t unit = wide[p];
    switch (step.code) {
      case kLow: writer.Put(kLow, {static_cast<uint8_t>(unit)}); break;
      case kHighPage: writer.Put(kHighPage, {static_cast<uint8_t>(unit)}); break;
      // Full units are written low byte first, then high byte.
      case kFull: writer.Put(kFull, {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)}); break;
      case kRun:
        if (step.corrected)
          writer.Put(kRun, {static_cast<uint8_t>(0x80 | (step.length - kMinRun)), step.correction});
        else
          writer.Put(kRun, {static_cast<uint8_t>(step.length - kMinRun)});
        break;
    }
    p += step.length;
  }
  return writer.Take();
}

}  // namespace pack
