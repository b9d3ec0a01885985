// AES-128 CBC encryption for the writer; kept apart so the module carries no encryption code.
#pragma once
#include <cstdint>

#include "crypt/aes_context.h"

// Encrypts length / 16 whole blocks with a context set up with AesEncryptDirection and
// returns the bytes encrypted; input and output may be the same buffer. Chaining continues
// across calls, so a stream may be encrypted in pieces of whole blocks.
int AesEncryptCbc(AesContext& context, const uint8_t* input, int32_t length, uint8_t* output);
