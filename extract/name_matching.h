// Wildcard comparison of archive entry names against masks, ignoring case. Entries whose
// name part starts with the reserved prefix "__qel_" are never matched.
#pragma once

// Wildcard-subpath mode: a mask naming a folder matches everything in it, and a mask
// without a folder part applies to names in every folder.
bool MatchName(const char* mask, const char* name);
// Character-level comparison of one pattern with one text: * and ?, the "*." forms.
bool WildcardMatch(const char* pattern, const char* text);
