// A signed module carries its certificate table at its end, and the signature covers the
// whole file; with an archive after it the signature no longer verifies. Installers are
// signed after they are built, so the module's own signature is taken out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pack {

// Cuts a certificate table that ends the module and clears its directory entry and the
// header checksum. True when a signature was taken out; other files stay as they are.
bool DropModuleSignature(std::vector<uint8_t>& module);

}  // namespace pack
