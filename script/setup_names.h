// Names the setup actions leave on the system: the registry value a destination is saved
// under, the temporary folder, and the name an undeletable entry is moved to.
#pragma once
#include <cstddef>

// The value name of a saved destination: the default path with every colon, backslash
// and slash turned into "%" (registry value names cannot hold a backslash). `name` holds
// as many bytes as the path buffer.
void SavedPathValueName(const char* path, char* name);

// "<folder>QelSFX<number>"; `folder` ends in a backslash. False when it does not fit.
bool TempFolderName(const char* folder, int number, char* name, size_t size);

// "<entry>.<number>.tmp". False when it does not fit.
bool RenamedEntryName(const char* entry, int number, char* name, size_t size);
