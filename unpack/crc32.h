// CRC-32 (reflected, polynomial 0xEDB88320) shared by headers, data, filters and translations.
// The register is neither pre- nor post-complemented here: callers start with 0xFFFFFFFF
// and complement the final value themselves.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t Crc32(uint32_t crc, const void* data, size_t length);

// Convenience for the common whole-buffer form: ~Crc32(0xFFFFFFFF, data, length).
inline uint32_t Crc32Of(const void* data, size_t length) { return ~Crc32(0xFFFFFFFFu, data, length); }
