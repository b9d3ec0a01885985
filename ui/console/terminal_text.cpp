// Control characters of archive text shown as '?' on the terminal.
#include "ui/console/terminal_text.h"

namespace {

bool IsLayout(unsigned char c) { return c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

void WriteTerminalText(FILE* out, const char* text, size_t size, bool keep_layout) {
  for (size_t i = 0; i < size; i++) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool control = c < 0x20 || c == 0x7F;
    fputc(control && !(keep_layout && IsLayout(c)) ? '?' : c, out);
  }
}
