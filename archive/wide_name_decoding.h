// Decoders for the two Unicode forms of an entry name: the compact encoded form stored after
// a narrow name and its zero byte, and UTF-8. Both trust nothing: they stop at the end of the
// input and never write more than the 1024-unit wide-name buffer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "format/archive_format.h"

// `narrow_work` is the whole 4096-byte name work buffer (narrow name, its zero, and what
// follows); code 3 copies from it at the output position. Returns the units produced before
// the terminator.
int DecodeEncodedWideName(const uint8_t* encoded, size_t encoded_size,
                          const uint8_t (&narrow_work)[qel_format::kNameWorkSize],
                          char16_t (&wide)[qel_format::kNameUnits]);

// Decodes at most 1022 units; stops, keeping what it has, at the first malformed sequence.
// Overlong forms are decoded as they stand: callers check the decoded text, never the bytes.
int DecodeUtf8Name(const uint8_t* utf8, size_t size, char16_t (&wide)[qel_format::kNameUnits]);
