// Text-to-HTML and HTML-to-plain conversions (see html_text.h).
// Inputs are untrusted script texts; outputs are bounded by the caller's capacity.
#include "htmlview/html_text.h"

#include <cstring>

#include "platform/memory.h"
#include "platform/strings.h"

namespace {

// EncodePageAsUtf8 searches the page for CharsetEnd to spoil its first letter, so "utf-8" must
// stay at the start of that constant.
constexpr char PageStart[] = "<html>";
constexpr char PageEnd[] = "</html>";
constexpr char CharsetStart[] = "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=";
constexpr char CharsetEnd[] = "utf-8\"></head>";
constexpr char PlainTextStyle[] = "<style>body{font-family:\"Arial\";font-size:12;}</style>";
constexpr char LineBreak[] = "<br>";
constexpr char NonBreakingSpace[] = "&nbsp;";

// Tags are ASCII, so an ASCII case fold is all the comparison needs.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A shorter text fails at its terminator, which matches no prefix character, so nothing past it is
// read.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != 0; ++text, ++prefix)
    if (FoldCase(*text) != FoldCase(*prefix)) return false;
  return true;
}

// Position of the first `needle` (case folded) in text, or null.
const char* FindNoCase(const char* text, const char* needle) {
  for (; *text != 0; ++text)
    if (StartsWithNoCase(text, needle)) return text;
  return nullptr;
}

bool IsCrLfPair(const char* p) { return p[0] == '\r' && p[1] == '\n'; }

// Appends to a buffer of fixed capacity and remembers when something did not fit.
struct BoundedText {
  char* data;
  size_t capacity;
  size_t length = 0;
  bool overflow = false;

  // One byte is kept for the terminator: with capacity 10 and length 6, three bytes fit but four
  // set overflow, and every later append is then dropped, so callers check the flag once at the
  // end.
  void Append(const char* text, size_t count) {
    if (overflow || count >= capacity - length) {
      overflow = true;
      return;
    }
    std::memcpy(data + length, text, count);
    length += count;
    data[length] = 0;
  }
  void Append(const char* text) { Append(text, std::strlen(text)); }
  void Append(char c) { Append(&c, 1); }
};

}  // namespace

// Looks for '>' at offsets 2 to 19 after each "</", stopping at the terminator; "</b>" qualifies
// at offset 3.
bool LooksLikeHtml(const char* text) {
  for (const char* p = text; *p != 0; ++p) {
    if (p[0] != '<' || p[1] != '/') continue;
    for (int offset = 2; offset <= 19 && p[offset] != 0; ++offset)
      if (p[offset] == '>') return true;
  }
  return false;
}

bool TextToHtml(char* buffer, size_t capacity) {
  // Built in a scratch buffer of equal capacity so the caller's text stays untouched when the
  // result overflows.
  char* converted = static_cast<char*>(MemAlloc(capacity));
  if (converted == nullptr) return false;
  BoundedText out{converted, capacity};
  converted[0] = 0;
  out.Append(PlainTextStyle);

  for (const char* p = buffer; *p != 0;) {
    // A lone CR LF is copied as it stands. For three pairs before "b", a "<br>" is added here, one
    // in the loop for the second pair, and the third pair is skipped without one.
    if (IsCrLfPair(p) && IsCrLfPair(p + 2)) {
      // n consecutive CR LF pairs make n - 1 line breaks.
      out.Append(LineBreak);
      p += 2;
      while (IsCrLfPair(p + 2)) {
        out.Append(LineBreak);
        p += 2;
      }
      p += 2;
      continue;
    }
    // p[-1] is the source, not the output, so "a   b" gives "a &nbsp;&nbsp;b": the first blank of
    // a run stays plain.
    if (*p == ' ' && p > buffer && p[-1] == ' ')
      out.Append(NonBreakingSpace);
    else
      out.Append(*p);
    ++p;
  }

  bool fits = !out.overflow;
  if (fits) std::memcpy(buffer, converted, out.length + 1);
  MemFree(converted);
  return fits;
}

bool AssemblePage(const char* text, char* page, size_t capacity, bool declare_utf8) {
  if (capacity == 0) return false;
  BoundedText out{page, capacity};
  page[0] = 0;
  out.Append(PageStart);
  if (declare_utf8) {
    out.Append(CharsetStart);
    out.Append(CharsetEnd);
  }
  const char* body = text;
  while (*body == ' ') ++body;
  // A text that opens, after blanks, with "<html>" brings its own body and gets no "</html>"; any
  // other text is wrapped whole, leading blanks included.
  if (StartsWithNoCase(body, PageStart)) {
    out.Append(body + std::strlen(PageStart));
  } else {
    out.Append(text);
    out.Append(PageEnd);
  }
  if (out.overflow) return false;
  // Tests the caller's text, not the page, since an added "</html>" would pass; TextToHtml then
  // puts its style block in front of the wrapper.
  if (!LooksLikeHtml(text)) return TextToHtml(page, capacity);
  return true;
}

void EncodePageAsUtf8(char* page, size_t capacity) {
  constexpr size_t kByteOrderMarkSize = 3;
  size_t length = std::strlen(page);
  char16_t* wide = static_cast<char16_t*>(MemAlloc((length + 1) * sizeof(char16_t)));
  char* utf8 = static_cast<char*>(MemAlloc(capacity));
  // Three bytes are held back from the UTF-8 output so the byte-order mark and the text fit the
  // capacity together.
  bool converted = wide != nullptr && utf8 != nullptr && capacity > kByteOrderMarkSize &&
                   AnsiToWide(page, wide, length + 1) && WideToUtf8(wide, utf8, capacity - kByteOrderMarkSize);
  if (converted) {
    page[0] = static_cast<char>(0xEF);
    page[1] = static_cast<char>(0xBB);
    page[2] = static_cast<char>(0xBF);
    std::memcpy(page + kByteOrderMarkSize, utf8, std::strlen(utf8) + 1);
  } else {
    char* declared = std::strstr(page, CharsetEnd);
    if (declared != nullptr) declared[0] = '_';
  }
  MemFree(wide);
  MemFree(utf8);
}

char* HtmlToPlainText(const char* text) {
  size_t length = std::strlen(text);
  char* plain = static_cast<char*>(MemAlloc(length + 1));
  if (plain == nullptr) return nullptr;

  // Tags are removed in either mode; line ends and entities are handled only when the text holds a
  // closing tag.
  const bool html_mode = LooksLikeHtml(text);
  // Every rule below writes no more than it consumes, so the output fits the input's size.
  size_t out = 0;
  auto last_is_blank = [&] { return out > 0 && plain[out - 1] == ' '; };
  auto emit = [&](const char* s) {
    for (; *s != 0; ++s) plain[out++] = *s;
  };

  const char* p = text;
  while (*p != 0) {
    if (*p == '<') {
      // "</p>" emits four bytes and "<br>" two, no more than each tag's own length; the tag itself
      // is skipped below.
      if (StartsWithNoCase(p, "</p>"))
        emit("\r\n\r\n");
      else if (StartsWithNoCase(p, "<br>"))
        emit("\r\n");
      if (StartsWithNoCase(p, "<style>")) {
        const char* end = FindNoCase(p, "</style>");
        // A style block goes with its contents; an unterminated style block or tag swallows the
        // rest of the text.
        p = end != nullptr ? end + std::strlen("</style>") : p + std::strlen(p);
      } else {
        const char* end = std::strchr(p, '>');
        p = end != nullptr ? end + 1 : p + std::strlen(p);
      }
      continue;
    }
    if (html_mode && (*p == '\r' || *p == '\n')) {
      // Each line end becomes one blank, merged with a blank already written.
      if (!last_is_blank()) plain[out++] = ' ';
      ++p;
      continue;
    }
    if (html_mode && *p == '&') {
      const char* semicolon = nullptr;
      // An entity whose ';' lies within 19 characters is dropped whole ("&amp;" writes nothing);
      // otherwise the '&' stays as text.
      for (int offset = 1; offset <= 19 && p[offset] != 0; ++offset)
        if (p[offset] == ';') {
          semicolon = p + offset;
          break;
        }
      if (semicolon != nullptr) {
        p = semicolon + 1;
        continue;
      }
    }
    if (*p == ' ' && last_is_blank()) {
      ++p;
      continue;
    }
    plain[out++] = *p++;
  }
  plain[out] = 0;
  return plain;
}

char* FallbackPlainText(const char* text) {
  // Room for TextToHtml to grow the text: 100 characters get 856 bytes.
  size_t capacity = HtmlBufferSize(std::strlen(text));
  char* html = static_cast<char*>(MemAlloc(capacity));
  if (html == nullptr) return nullptr;
  std::memcpy(html, text, std::strlen(text) + 1);
  // A text that cannot be converted is still shown, stripped as it stands.
  if (!LooksLikeHtml(html)) TextToHtml(html, capacity);
  char* plain = HtmlToPlainText(html);
  MemFree(html);
  return plain;
}
