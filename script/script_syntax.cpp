// Line, argument and block syntax of the setup script (see script_syntax.h).
// The script is untrusted archive content: every copy below is bounded by its buffer.
#include "script/script_syntax.h"

#include <cstring>

#include "platform/memory.h"

namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Steps over the line end at `p`: LF alone, or CR together with whatever follows it,
// except the terminator, which must stay visible to the next call.
const char* SkipLineEnd(const char* p) {
  if (*p == '\n') return p + 1;
  if (*p == '\r') return p[1] == 0 ? p + 1 : p + 2;
  return p;
}

// Appends `c` to a bounded text; a full buffer silently drops it.
void PutBounded(char* buffer, int& length, char c) {
  if (length < ScriptFieldSize - 1) buffer[length++] = c;
}

}  // namespace

const char* ReadScriptLine(const char* position, char* name, char* value, bool* has_equals) {
  if (has_equals != nullptr) *has_equals = false;
  if (position == nullptr || *position == 0) return nullptr;

  int name_length = 0, value_length = 0;
  bool in_value = false;
  const char* p = position;
  for (; *p != 0 && !IsLineEnd(*p); ++p) {
    if (*p == '=' && value != nullptr && !in_value) {
      in_value = true;
      continue;
    }
    if (in_value)
      PutBounded(value, value_length, *p);
    else
      PutBounded(name, name_length, *p);
  }
  name[name_length] = 0;
  if (value != nullptr) value[value_length] = 0;
  if (has_equals != nullptr) *has_equals = in_value;
  return SkipLineEnd(p);
}

const char* SplitScriptArgument(const char* position, char* argument) {
  int length = 0;
  argument[0] = 0;
  if (position == nullptr || *position == 0) return nullptr;

  const char* p = position;
  // Two quotes standing for the whole argument are an empty argument, not a literal quote.
  if (p[0] == '"' && p[1] == '"' && (p[2] == ',' || p[2] == 0)) p += 2;

  bool quoted = false;
  for (; *p != 0; ++p) {
    if (*p == '"') {
      if (p[1] == '"') {
        PutBounded(argument, length, '"');
        ++p;
      } else if (quoted) {
        quoted = false;
      } else if (std::strchr(p + 1, '"') != nullptr) {
        quoted = true;
      } else {
        PutBounded(argument, length, '"');
      }
      continue;
    }
    if (*p == ',' && !quoted) {
      argument[length] = 0;
      ++p;
      while (*p == ' ' || *p == '\t') ++p;
      return p;
    }
    PutBounded(argument, length, *p);
  }
  argument[length] = 0;
  return p;
}

char* ReadScriptBlock(const char* position) {
  char* block = static_cast<char*>(MemAllocOrFatal(ScriptBlockSize));
  block[0] = 0;
  int length = 0;

  char* line = static_cast<char*>(MemAllocOrFatal(ScriptFieldSize));
  while ((position = ReadScriptLine(position, line, nullptr, nullptr)) != nullptr) {
    if (length == 0 && line[0] == '{') continue;
    if (line[0] == '}') break;
    // Room for the line, its CR LF and the terminator; a block that would overflow ends here.
    int line_length = static_cast<int>(std::strlen(line));
    int room = ScriptBlockSize - 1 - length - 2;
    bool fits = line_length <= room;
    if (!fits) line_length = room > 0 ? room : 0;
    std::memcpy(block + length, line, static_cast<size_t>(line_length));
    length += line_length;
    while (length > 0 && block[length - 1] == ' ') --length;
    if (length + 2 <= ScriptBlockSize - 1) {
      block[length++] = '\r';
      block[length++] = '\n';
    }
    block[length] = 0;
    if (!fits) break;
  }
  block[length] = 0;
  MemFree(line);
  return block;
}

void UnescapeQuestion(char* text) {
  char* out = text;
  for (const char* in = text; *in != 0; ++in) {
    if (in[0] == '\\' && (in[1] == '\\' || in[1] == 'n')) {
      *out++ = in[1] == 'n' ? '\n' : '\\';
      ++in;
    } else {
      *out++ = *in;
    }
  }
  *out = 0;
}
