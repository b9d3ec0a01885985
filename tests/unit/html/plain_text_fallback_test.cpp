// What an ordinary text control shows when the browser cannot: tags and entities removed,
// paragraphs kept, line breaks inside a paragraph and blank runs collapsed.
#include <gtest/gtest.h>

#include <string>

#include "htmlview/html_text.h"
#include "platform/memory.h"

namespace {

// FallbackPlainText returns a buffer the caller must release with MemFree. A null result fails the
// expectation and gives an empty string.
std::string Fallback(const char* text) {
  char* plain = FallbackPlainText(text);
  EXPECT_NE(plain, nullptr);
  std::string result = plain != nullptr ? plain : "";
  MemFree(plain);
  return result;
}

// HtmlToPlainText has the same ownership rule. Text that is not HTML comes back with its line ends
// and entities intact.
std::string Stripped(const char* text) {
  char* plain = HtmlToPlainText(text);
  EXPECT_NE(plain, nullptr);
  std::string result = plain != nullptr ? plain : "";
  MemFree(plain);
  return result;
}

TEST(PlainTextFallback, PlainTextTable) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // In text without a closing tag, one CRLF inside a paragraph becomes a blank. A blank line
  // becomes a single CRLF, and blank runs shrink to one.
  const Case cases[] = {
      {"First paragraph\r\nstill first\r\n\r\nSecond", "First paragraph still first\r\nSecond"},
      {"three   blanks", "three blanks"},
      {"Tom & Jerry", "Tom & Jerry"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Fallback(c.text), c.shown) << c.text;
}

TEST(PlainTextFallback, HtmlTable) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Once a closing tag marks the text as HTML, each </p> gives a blank line and <br> in any case
  // gives a CRLF. Entities ended by a nearby semicolon are dropped, style blocks go up to
  // </style>, and an unclosed tag is cut off.
  const Case cases[] = {
      {"<p>One</p><p>Two</p>", "One\r\n\r\nTwo\r\n\r\n"},
      {"a<br>b<BR>c", "a\r\nb\r\nc"},
      {"x &amp; y &lt;z&gt; w</b>", "x y z w"},
      {"<style>p{color:red}</STYLE>after</i>", "after"},
      {"<style>never closed</i>", ""},
      {"unclosed <tag", "unclosed "},
      {"line\r\nbreak</b>", "line break"},
      {"amp &and no semicolon nearby at all</b>", "amp &and no semicolon nearby at all"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fallback(c.text), c.shown) << c.text;
}

TEST(PlainTextFallback, PlainModeKeepsLineEndsAndEntities) {
  EXPECT_EQ(Stripped("a\r\nb &amp; c"), "a\r\nb &amp; c");
}

TEST(PlainTextFallback, OutputNeverExceedsInput) {
  // This text mixes closing tags, breaks, entities, blanks and blank lines, and none of these may
  // lengthen the output.
  const char* text = "</p></p><br><br>&a;&b;  \r\n\r\n";
  std::string plain = Stripped(text);
  EXPECT_LE(plain.size(), std::string(text).size());
}

}  // namespace
