// Deciding whether a script text is HTML: only a closing tag within reach counts.
#include <gtest/gtest.h>

#include <string>

#include "htmlview/html_text.h"

namespace {

TEST(HtmlDetection, Table) {
  struct Case {
    std::string text;
    bool html;
  };
  const Case cases[] = {
      {"plain <b>bold</b> text", true},
      {"only an <b>opening tag", false},
      {"", false},
      {"</>", true},
      {"</" + std::string(17, 'a') + ">", true},
      {"</" + std::string(18, 'a') + ">", false},
      {"</" + std::string(19, 'a') + ">", false},
      {"ends in </", false},
      {"ends in </abc", false},
      {"a < / b > c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeHtml(c.text.c_str()), c.html) << c.text;
}

}  // namespace
