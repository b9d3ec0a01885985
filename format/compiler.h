// Compiler helpers that every layer may use, the seam's interfaces included, so they sit
// at the bottom beside the format's definitions. Macros only; no code.
#pragma once

#if defined(__clang__)
#define QEL_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define QEL_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#endif
