// Translate: looks a text up in the translation table by a tag computed from the text
// itself (CRC-32 of kind, context and source, as 8 lowercase hex digits). The table is
// data from the module file: every read stays below its Size.
#include <cstdio>

#include "platform/strings.h"
#include "shell/messages.h"
#include "unpack/crc32.h"

MessageTableRecord MessageTable;

namespace {

constexpr size_t kTagLength = 8;
// Without a line end after the text, at most this many characters are taken.
constexpr size_t kUnterminatedTextLimit = 255;

void CopySource(const char* source, char* output, size_t outputSize) {
  if (output != source) StrCopyBounded(output, source, outputSize);
}

void MakeTag(const char* source, const char* context, char kind, char* tag) {
  uint32_t crc = Crc32(0xFFFFFFFFu, &kind, 1);
  if (context != nullptr) crc = Crc32(crc, context, StrLen(context));
  crc = Crc32(crc, source, StrLen(source));
  snprintf(tag, kTagLength + 1, "%08x", static_cast<unsigned>(~crc));
}

// Start of the text of the entry for tag, or -1.
int32_t FindEntryText(const char* tag) {
  const char* data = MessageTable.Data;
  int32_t size = MessageTable.Size;
  int32_t pos = 0;
  while (pos < size) {
    if (size - pos >= static_cast<int32_t>(kTagLength + 2) && MemCompareBlock(data + pos, tag, kTagLength) == 0 &&
        data[pos + kTagLength] == '=' && data[pos + kTagLength + 1] == '"')
      return pos + static_cast<int32_t>(kTagLength + 2);
    while (pos < size && data[pos] != kTableLineEnd) pos++;
    while (pos < size && data[pos] == kTableLineEnd) pos++;
  }
  return -1;
}

}  // namespace

void Translate(const char* source, char* output, size_t outputSize, const char* context, char kind) {
  if (outputSize == 0) return;
  if (MessageTable.Data == nullptr) {
    CopySource(source, output, outputSize);
    return;
  }
  char tag[kTagLength + 1];
  MakeTag(source, context, kind, tag);
  int32_t start = FindEntryText(tag);
  if (start < 0) {
    CopySource(source, output, outputSize);
    return;
  }
  const char* text = MessageTable.Data + start;
  size_t available = static_cast<size_t>(MessageTable.Size - start);
  size_t length = 0;
  while (length < available && text[length] != kTableLineEnd) length++;
  if (length < available)
    length++;  // the line end is copied too; it goes when the text is cut at its quote
  else if (length > kUnterminatedTextLimit)
    length = kUnterminatedTextLimit;
  if (length > outputSize - 1) length = outputSize - 1;
  MemMoveBlock(output, text, length);
  output[length] = 0;
  char* lastQuote = StrFindLastByte(output, '"');
  if (lastQuote != nullptr) *lastQuote = 0;
}
