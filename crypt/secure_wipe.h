// Overwrites memory that held a password, a key or anything derived from them.
// The stores go through a volatile pointer, so the compiler cannot drop them as dead
// writes to an object that is about to end.
#pragma once
#include <cstddef>

void SecureWipe(void* memory, size_t size);
