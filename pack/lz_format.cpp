// The slot lookups of the LZ stream's length and distance tables live inline in
// lz_format.h, where the parsers' inner loops see them; this unit checks the tables once
// at compile time.
#include "pack/lz_format.h"

namespace lz {

static_assert(detail::kLengthSlotOf[0] == 0 && detail::kLengthSlotOf[7] == 7 &&
                  detail::kLengthSlotOf[8] == 8 && detail::kLengthSlotOf[255] == kLengthSlotCount - 1,
              "length slot table");
static_assert(detail::kShortSlotOf[0] == 0 && detail::kShortSlotOf[4] == 1 &&
                  detail::kShortSlotOf[255] == kShortSlotCount - 1,
              "short distance slot table");
static_assert(kShortDistanceSlots.base[kShortSlotCount - 1] + (1u << kShortDistanceSlots.bits[kShortSlotCount - 1]) ==
                  kMaxShortDistance,
              "short distances end at kMaxShortDistance");

}  // namespace lz
