// Turns the bytes of a comment file into the archive comment: UTF-16 when the text
// needs it to reach every code page intact, ANSI bytes otherwise.
#pragma once
#include <cstdint>
#include <vector>

#include "pack/archive_writer.h"

namespace pack {

// A UTF-16LE byte-order mark: UTF-16 as given (mark removed). A UTF-8 mark, or valid
// UTF-8 with non-ASCII characters: converted to UTF-16. Anything else (ASCII, or bytes
// already in an ANSI code page): stored as they are.
ArchiveComment CommentFromFileBytes(const std::vector<uint8_t>& bytes, const LocalTime& time);

}  // namespace pack
