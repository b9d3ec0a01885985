// GetMessage: a string-table text in the next of eight rotating buffers, passed through
// Translate so that an appended translation table replaces it.
#include "shell/messages.h"

#include "platform/strings.h"

const char* GetMessage(int id) {
  static char buffers[kMessageBufferCount][kMessageBufferSize];
  static int current;
  // The index moves first, so the first call of the process uses buffer 1.
  current = (current + 1) % kMessageBufferCount;
  char* buffer = buffers[current];
  StrCopyBounded(buffer, StringTableText(id), kMessageBufferSize);
  Translate(buffer, buffer, kMessageBufferSize, nullptr, 's');
  return buffer;
}
