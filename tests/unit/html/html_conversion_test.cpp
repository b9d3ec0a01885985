// Plain text to HTML and the browser page: paragraph breaks, blank runs, the wrapper that
// must not be doubled, and buffers that must hold the worst case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "htmlview/html_text.h"

namespace {

const std::string kStyle = "<style>body{font-family:\"Arial\";font-size:12;}</style>";
const std::string kCharset =
    "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";

std::string ToHtml(const std::string& text) {
  // HtmlBufferSize gives room for the worst-case growth; TextToHtml converts in place, so the text
  // and its terminator are copied into the front of that buffer first.
  std::vector<char> buffer(HtmlBufferSize(text.size()));
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = 0;
  EXPECT_TRUE(TextToHtml(buffer.data(), buffer.size()));
  return buffer.data();
}

std::string Page(const std::string& text, bool utf8) {
  std::vector<char> page(HtmlBufferSize(text.size()));
  // AssemblePage reads the text and writes the page into a separate buffer sized by the same
  // worst-case rule.
  EXPECT_TRUE(AssemblePage(text.c_str(), page.data(), page.size(), utf8));
  return page.data();
}

TEST(HtmlConversion, TextToHtmlTable) {
  struct Case {
    std::string text, body;
  };
  // One CRLF stays as it is, and each further CRLF pair in a run adds one <br>. In a run of blanks
  // the first stays plain and each later one becomes &nbsp;. A lone leading blank is untouched.
  const Case cases[] = {
      {"one\r\n\r\ntwo", "one<br>two"},
      {"one\r\n\r\n\r\ntwo", "one<br><br>two"},
      {"one\r\n\r\n\r\n\r\ntwo", "one<br><br><br>two"},
      {"line\r\nwrap", "line\r\nwrap"},
      {"a   b", "a &nbsp;&nbsp;b"},
      {" x", " x"},
      {"trailing\r\n\r\n", "trailing<br>"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHtml(c.text), kStyle + c.body) << c.text;
}

TEST(HtmlConversion, WorstCaseFitsTheBufferRule) {
  std::string blanks(500, ' ');
  std::string html = ToHtml(blanks);
  // 500 blanks give 1 plain blank plus 499 × 6 bytes of "&nbsp;", so 2995 bytes after the style.
  EXPECT_EQ(html.size(), kStyle.size() + 1 + 499 * 6);
  std::string page = Page(blanks, true);
  // Strictly less, so the terminator also fits in a buffer of exactly HtmlBufferSize bytes.
  EXPECT_LT(page.size(), HtmlBufferSize(blanks.size()));
}

TEST(HtmlConversion, TooSmallBufferLeavesTextUnchanged) {
  // "a  b" would grow to the style plus "a &nbsp;b", more than 16 bytes. The failed call must
  // leave the original text in place.
  char buffer[16] = "a  b";
  EXPECT_FALSE(TextToHtml(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "a  b");
}

TEST(HtmlConversion, PageWrapsHtmlOnce) {
  EXPECT_EQ(Page("<b>x</b>", false), "<html><b>x</b></html>");
  // Leading blanks and an opening tag matched without regard to case are replaced by one "<html>",
  // and the closing tag is kept as written.
  EXPECT_EQ(Page("  <HTML><body>y</body></HTML>", false), "<html><body>y</body></HTML>");
  EXPECT_EQ(Page("<p>z</p>", true), "<html>" + kCharset + "<p>z</p></html>");
}

TEST(HtmlConversion, PlainTextPageIsConvertedWithStyleFirst) {
  // Text without a closing tag is converted first, so the style comes before the wrapper.
  EXPECT_EQ(Page("a  b", false), kStyle + "<html>a &nbsp;b</html>");
}

}  // namespace

namespace {

TEST(HtmlConversion, PageIsReencodedAsUtf8BehindAByteOrderMark) {
  std::string text = "caf\xE9 \x80";  // ANSI: e acute and the euro sign
  std::vector<char> page(HtmlBufferSize(text.size()));
  ASSERT_TRUE(AssemblePage(text.c_str(), page.data(), page.size(), true));
  EncodePageAsUtf8(page.data(), page.size());
  std::string encoded = page.data();
  // The page opens with the UTF-8 byte order mark. Then é becomes the two bytes C3 A9 and €
  // becomes the three bytes E2 82 AC.
  EXPECT_EQ(encoded.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(encoded.find("charset=utf-8"), std::string::npos);
  EXPECT_NE(encoded.find("caf\xC3\xA9 \xE2\x82\xAC"), std::string::npos);
}

TEST(HtmlConversion, PageThatCannotBeEncodedStaysAnsiWithoutAValidCharset) {
  // Every euro sign takes three UTF-8 bytes: the page fits its buffer only as ANSI.
  std::string text(40, '\x80');
  std::string html = "<html>" + kCharset + "<b>" + text + "</b></html>";
  // The buffer holds exactly the page and its terminator. The 40 euro signs would need 80 more
  // bytes as UTF-8.
  std::vector<char> page(html.begin(), html.end());
  page.push_back(0);
  EncodePageAsUtf8(page.data(), page.size());
  std::string result = page.data();
  // The charset declaration is altered so it no longer names utf-8, and the page is left as ANSI.
  EXPECT_NE(result.find("charset=_tf-8"), std::string::npos);
  EXPECT_NE(result.find(text), std::string::npos) << "the ANSI text is kept";
}

}  // namespace
