// Code of the standard filter programs as the stream carries them: the filter machine
// knows them by code length and CRC-32 (with a valid check byte) and runs them natively,
// so the bytes only have to meet those three conditions.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "pack/filter_kinds.h"

namespace pack {

// The code of a standard filter; empty for the interpreted kinds.
const std::vector<uint8_t>& StandardProgramCode(FilterKind kind);

// body with its first byte and some free bytes at the end changed so that the first byte
// is the XOR of all others and the CRC-32 of the whole is crc. Nothing when the free
// bytes cannot reach it (body too short).
std::optional<std::vector<uint8_t>> ForgeProgramCode(std::vector<uint8_t> body, uint32_t crc);

}  // namespace pack
