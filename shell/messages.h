// Message texts by string-table id. Each call returns the next of eight rotating 256-byte
// buffers, so a text stays valid until eight further calls; callers that keep a text
// longer copy it. Texts pass through Translate, so an appended translation table
// (loaded by the entry routine) replaces them; without one they are the English texts.
#pragma once
#include <cstddef>
#include <cstdint>

// <windows.h> maps GetMessage to GetMessageA; Windows code includes this header after it
// and calls the message-loop function by its explicit name.
#ifdef GetMessage
#undef GetMessage
#endif

constexpr size_t kMessageBufferSize = 256;
constexpr int kMessageBufferCount = 8;

// String-table ids used by name in the code.
enum MessageId : int {
  MsgSelectDestination = 100,
  MsgExtracting = 101,
  MsgSkipping = 102,
  MsgUnexpectedEnd = 103,
  MsgFileHeaderCorrupt = 104,
  MsgNotEnoughMemory = 107,
  MsgUnknownMethod = 108,
  MsgCannotOpen = 109,
  MsgCannotCreate = 110,
  MsgCannotCreateFolder = 111,
  MsgEncryptedCrcFailed = 112,
  MsgCrcFailed = 113,
  MsgPackedCrcFailed = 114,
  MsgWrongPassword = 115,
  MsgWriteError = 116,
  MsgReadError = 117,
  MsgCloseError = 118,
  MsgVolumeAbsent = 119,
  MsgUnknownFormat = 120,
  MsgExtractingFrom = 121,
  MsgNextVolume = 123,
  MsgArchiveHeaderCorrupt = 124,
  MsgClose = 125,
  MsgError = 126,
  MsgErrorsEncountered = 127,
  MsgBytes = 128,
  MsgModifiedOn = 129,
  MsgFolderNotAccessible = 130,
  MsgSomeFilesNotCreated = 131,
  MsgFilesCorrupt = 132,
  MsgAllFiles = 133,
  MsgCommandTooLong = 134,
  MsgIntroFirst = 150,  // 150..155: pieces of the default introductory HTML
  MsgIntroLast = 155,
  MsgSeekError = 516,   // no text: a seek failure logs nothing
};

// The English text of a string-table id, or "" when the table has none.
const char* StringTableText(int id);

const char* GetMessage(int id);

// The appended translation table: entries separated by runs of kTableLineEnd bytes,
// NUL-terminated; Data is null when the module carries none.
constexpr char kTableLineEnd = 0x0C;
struct MessageTableRecord {
  char* Data;
  int32_t Size;
  bool RightToLeft;
};
extern MessageTableRecord MessageTable;

// Finds the translation table appended to the module file (before the archive, within
// the first 523,264 bytes) and loads it into MessageTable. A name without a folder is
// taken relative to the module's folder. Every failure leaves the texts in English.
void LoadMessageTable(const char* fileName);
// RightToLeft := the module has an "RTL" dialog, or the table translates "LTR" as "RTL".
void ChooseReadingOrder();

// Writes the translation of `source` (or source itself) into `output`, which holds
// `outputSize` bytes and may be source. kind is 's' for messages, '$' for dialog texts;
// context is null or the dialog's template name.
void Translate(const char* source, char* output, size_t outputSize, const char* context, char kind);
