// CBC decryption with the processor's AES instructions, chosen at run time. Blocks are
// independent in CBC decryption, so eight are kept in flight to hide the instruction latency.
// Trusts the caller for blocks * 16 bytes of input and output (they may be the same bytes).
#include "crypt/aes_paths.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <emmintrin.h>
#include <wmmintrin.h>

// 32-bit Windows calls into us (through window procedures) with a stack aligned to 4 bytes
// only; spilled vector registers need 16, so that entry realigns it.
#if defined(__i386__)
#define QEL_AES_ENTRY __attribute__((target("aes,sse2"), force_align_arg_pointer))
#else
#define QEL_AES_ENTRY __attribute__((target("aes,sse2")))
#endif

namespace {
constexpr size_t kLanes = 8;
}

bool AesHardwareAvailable() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (ecx & bit_AES) != 0 && (edx & bit_SSE2) != 0;
}

QEL_AES_ENTRY void AesHardwareDecryptCbc(const uint8_t round_keys[11][16], uint8_t chain[16],
                                         const uint8_t* input, size_t blocks, uint8_t* output) {
  __m128i key[11];
#pragma GCC unroll 11
  for (int r = 0; r < 11; r++) key[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(round_keys[r]));
  __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chain));

  for (; blocks >= kLanes; blocks -= kLanes, input += 16 * kLanes, output += 16 * kLanes) {
    // Fully unrolled even in the module's size-optimised build: a lane array left in memory
    // would cost three quarters of the speed.
    __m128i state[kLanes];
#pragma GCC unroll 8
    for (size_t i = 0; i < kLanes; i++)
      state[i] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(input + 16 * i)), key[10]);
#pragma GCC unroll 9
    for (int r = 9; r >= 1; r--)
#pragma GCC unroll 8
      for (size_t i = 0; i < kLanes; i++) state[i] = _mm_aesdec_si128(state[i], key[r]);
    // The chain values are read from the input again, all before the first store, so
    // output may alias input and the registers stay free for the rounds.
    state[0] = _mm_xor_si128(_mm_aesdeclast_si128(state[0], key[0]), previous);
#pragma GCC unroll 8
    for (size_t i = 1; i < kLanes; i++) {
      const __m128i chain_value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + 16 * (i - 1)));
      state[i] = _mm_xor_si128(_mm_aesdeclast_si128(state[i], key[0]), chain_value);
    }
    previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + 16 * (kLanes - 1)));
#pragma GCC unroll 8
    for (size_t i = 0; i < kLanes; i++) _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 16 * i), state[i]);
  }
  for (; blocks > 0; blocks--, input += 16, output += 16) {
    const __m128i cipher = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input));
    __m128i state = _mm_xor_si128(cipher, key[10]);
    for (int r = 9; r >= 1; r--) state = _mm_aesdec_si128(state, key[r]);
    state = _mm_xor_si128(_mm_aesdeclast_si128(state, key[0]), previous);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output), state);
    previous = cipher;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chain), previous);
}

#else

// Other processors have no instruction path; the portable rounds serve alone.
bool AesHardwareAvailable() { return false; }
void AesHardwareDecryptCbc(const uint8_t (*)[16], uint8_t*, const uint8_t*, size_t, uint8_t*) {}

#endif
