// Default-destination resolution for the Path command (see default_path.h).
#include "script/default_path.h"

#include <cstring>

#include "script/script_host.h"
#include "script/script_state.h"

namespace {

// Bounded append: a destination longer than the buffer is cut, never overrun.
void AppendBounded(char* destination, const char* text) {
  size_t length = std::strlen(destination);
  // `room` counts the bytes left before the terminator. With DestinationSize 1024 and a 1020-byte
  // destination, room is 3, so a 10-byte text is cut to 3 bytes. The destination must already be
  // terminated within DestinationSize bytes.
  size_t room = DestinationSize - 1 - length;
  size_t count = std::strlen(text);
  if (count > room) count = room;
  std::memcpy(destination + length, text, count);
  destination[length + count] = 0;
}

}  // namespace

void ResolveDefaultPath(const char* value, ScriptHost& host, char* destination) {
  destination[0] = 0;
  // Only the opening quote is skipped here; the closing one is dropped at the end, after the whole
  // path is built.
  const char* text = value[0] == '"' ? value + 1 : value;

  // The ".\" prefix itself is not copied, so ".\App" becomes "App".
  if (text[0] == '.' && text[1] == '\\') {
    AppendBounded(destination, text + 2);
  } else if (text[0] == '\\' || (text[0] != 0 && text[1] == ':')) {
    AppendBounded(destination, text);
  } else {
    char folder[DestinationSize];
    if (host.ReadProgramFilesFolder(folder, DestinationSize)) {
      // This forces termination even when the host filled all DestinationSize bytes.
      folder[DestinationSize - 1] = 0;
      AppendBounded(destination, folder);
      size_t length = std::strlen(folder);
      // A backslash is added only when the folder lacks one: "C:\Programs" and "App" give
      // "C:\Programs\App".
      if (length > 0 && folder[length - 1] != '\\') AppendBounded(destination, "\\");
    }
    // When the folder cannot be read, the text is appended alone.
    AppendBounded(destination, text);
  }

  size_t length = std::strlen(destination);
  // Only one closing quote is removed, whether or not an opening quote was skipped.
  if (length > 0 && destination[length - 1] == '"') destination[length - 1] = 0;
}
