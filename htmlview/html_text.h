// Conversions between the script's texts (plain or HTML, ANSI code page) and what the
// viewers show: the browser's page and the plain-text fallback. Portable; the texts are
// untrusted script content, so every write is bounded by the buffer it goes to.
#pragma once
#include <cstddef>

// The buffer rule for a page or a converted text: every source character may become
// "&nbsp;", plus room for the wrapper, the style block and a byte-order mark.
constexpr size_t HtmlBufferSize(size_t source_length) { return source_length * 6 + 256; }

// True when the text holds a closing tag ("</" and a ">" within the next 18 characters).
bool LooksLikeHtml(const char* text);

// Turns plain text into simple HTML in place: style block first, paragraph breaks to
// "<br>", runs of blanks kept with "&nbsp;". `capacity` is the buffer's size in bytes;
// returns false (text unchanged) when the result would not fit or memory runs out.
bool TextToHtml(char* buffer, size_t capacity);

// Builds the page for the browser in `page` (capacity bytes), still in the ANSI code page:
// the html wrapper, the character-set declaration when `declare_utf8` is set, and plain
// text converted to HTML. Returns false when the page would not fit.
bool AssemblePage(const char* text, char* page, size_t capacity, bool declare_utf8);

// Re-encodes an assembled page from the ANSI code page to UTF-8 in place, behind a
// byte-order mark. When a conversion fails the page stays in ANSI and its character-set
// declaration is spoiled ("_tf-8"), so the browser does not read ANSI bytes as UTF-8.
void EncodePageAsUtf8(char* page, size_t capacity);

// Strips an HTML text to plain text for an ordinary text control: tags removed, paragraph
// and line-break tags to line ends, entities dropped. Returns a heap text of the input's
// length plus one byte (free with MemFree), or null when memory runs out.
char* HtmlToPlainText(const char* text);

// The viewer's fallback: plain text becomes HTML first, then everything is stripped to the
// text an ordinary text control shows. Heap text (MemFree) or null when memory runs out.
char* FallbackPlainText(const char* text);
