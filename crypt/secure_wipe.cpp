// Wipe that survives optimisation: every byte is stored through a volatile pointer.
// Trusts only that memory..memory+size is writable.
#include "crypt/secure_wipe.h"

#include <cstdint>

void SecureWipe(void* memory, size_t size) {
  volatile uint8_t* bytes = static_cast<volatile uint8_t*>(memory);
  while (size-- > 0) *bytes++ = 0;
}
