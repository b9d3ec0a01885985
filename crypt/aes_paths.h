// The two block paths of CBC decryption: portable table rounds and the processor's AES
// instructions. Both take the schedule of AesInit (decrypt direction) unchanged, so either
// may continue a stream the other began.
#pragma once
#include <cstddef>
#include <cstdint>

void AesPortableDecryptCbc(const uint8_t round_keys[11][16], uint8_t chain[16], const uint8_t* input,
                           size_t blocks, uint8_t* output);

// True when the processor offers the AES instructions (checked with CPUID).
bool AesHardwareAvailable();
// Only to be called when AesHardwareAvailable() is true.
void AesHardwareDecryptCbc(const uint8_t round_keys[11][16], uint8_t chain[16], const uint8_t* input,
                           size_t blocks, uint8_t* output);
