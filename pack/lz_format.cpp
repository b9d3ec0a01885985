// The slot lookups of the LZ stream's length and distance tables live inline in
// lz_format.h, where the parsers' inner loops see them; this unit checks the tables once
// at compile time.
#include "pack/lz_format.h"

namespace lz {

static_assert(detail::kLengthSlotOf[0] == 0 && detail::kLengthSlotOf[7] == 7 &&
                  detail::kLengthSlotOf[8] == 8 && detail::kLengthSlotOf[255] == kLengthSlots - 1,
              "length slot table");
static_assert(detail::kShortSlotOf[0] == 0 && detail::kShortSlotOf[4] == 1 &&
                  detail::kShortSlotOf[255] == kShortSlots - 1,
              "short distance slot table");
static_assert(kDistanceSlots.base[kDistanceSymbols - 1] + (1u << kDistanceSlots.bits[kDistanceSymbols - 1]) ==
                  kWindowSize,
              "distance slots cover the window");

}  // namespace lz
