// Symbols of matches (see lz_symbols.h): the form, symbol and history rules are inline
// there, for the parsers' inner loops; only the error path lives here.
#include "pack/lz_symbols.h"

#include <stdexcept>

namespace lz {

void ThrowUncodableMatch() { throw std::logic_error("LZ match has no symbol form"); }

}  // namespace lz
