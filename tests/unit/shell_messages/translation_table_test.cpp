// The appended translation table: tags from the English text, escapes, the first and last
// quote of an entry, and tables that must not be found (after the archive, too far in).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/memory.h"
#include "shell/messages.h"

namespace {

class TranslationTable : public ::testing::Test {
 protected:
  void TearDown() override { Unload(); }
  static void Unload() {
    MemFree(MessageTable.Data);
    MessageTable.Data = nullptr;
    MessageTable.Size = 0;
    MessageTable.RightToLeft = false;
  }
  // Loads `text` as the table after the loader's unescaping (line ends become 0x0C).
  static void UseTable(const std::string& unescaped) {
    Unload();
    MessageTable.Data = static_cast<char*>(MemAlloc(unescaped.size() + 1));
    memcpy(MessageTable.Data, unescaped.c_str(), unescaped.size() + 1);
    MessageTable.Size = static_cast<int32_t>(unescaped.size());
  }
  // Writes a module-like file and loads its table through the real loader.
  void LoadFile(const std::string& contents) {
    Unload();
    path_ = std::filesystem::temp_directory_path() /
            (std::string("qel-found-table-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    {
      std::ofstream out(path_, std::ios::binary);
      out << contents;
    }
    LoadMessageTable(path_.string().c_str());
    std::filesystem::remove(path_);
  }
  std::filesystem::path path_;
};

TEST_F(TranslationTable, TheMarkerNeedsThirteenCharacters) {
  LoadFile("**messages**\n664abaa4=\"Fehler\"\n");
  EXPECT_EQ(MessageTable.Data, nullptr);
}

TEST_F(TranslationTable, TagFromKindAndEnglishText) {
  UseTable("664abaa4=\"Fehler\"");
  EXPECT_STREQ(GetMessage(126), "Fehler");
  UseTable("664ABAA4=\"Fehler\"");
  EXPECT_STREQ(GetMessage(126), "Error");
}

TEST_F(TranslationTable, EntriesAreSeparatedByLineEndRuns) {
  UseTable("***messages** de\f\f# a comment\f664abaa4=\"Fehler\"\f\f");
  EXPECT_STREQ(GetMessage(126), "Fehler");
  char out[kMessageBufferSize];
  Translate("Other", out, sizeof out, nullptr, 's');
  EXPECT_STREQ(out, "Other");
}

TEST_F(TranslationTable, ReadingOrderFromTheLtrEntry) {
  UseTable("50a17ae8=\"RTL\"");
  ChooseReadingOrder();
  EXPECT_TRUE(MessageTable.RightToLeft);
  UseTable("50a17ae8=\"LTR\"");
  ChooseReadingOrder();
  EXPECT_FALSE(MessageTable.RightToLeft);
}

TEST_F(TranslationTable, MissingIdsTranslateTheEmptyTextOfKindS) {
  UseTable("1b0ecf0b=\"(no text)\"");
  EXPECT_STREQ(GetMessage(516), "(no text)");
}

TEST_F(TranslationTable, TranslationsWithOtherConversionsAreRefused) {
  // 109 "Cannot open %s": tag of kind "s" and that text.
  UseTable("7c1e30d8=\"%s %s %n\"");
  EXPECT_STREQ(GetMessage(109), "Cannot open %s");
  UseTable("7c1e30d8=\"%d\"");
  EXPECT_STREQ(GetMessage(109), "Cannot open %s");
  UseTable("7c1e30d8=\"100%% kann %s nicht finden\"");
  EXPECT_STREQ(GetMessage(109), "100%% kann %s nicht finden");
}

TEST_F(TranslationTable, TheLastQuoteEndsTheText) {
  LoadFile("junk***messages**\r\n664abaa4=\"Say \\\"hi\\\"\\tnow\"  trailing\r\n");
  ASSERT_NE(MessageTable.Data, nullptr);
  EXPECT_STREQ(GetMessage(126), "Say \"hi\"\tnow");
  UseTable("664abaa4=\"no closing quote");
  EXPECT_STREQ(GetMessage(126), "no closing quote");
  UseTable("664abaa4=\"no closing quote\fnext");
  EXPECT_STREQ(GetMessage(126), "no closing quote\f");
}

TEST_F(TranslationTable, LongTextsAreCutToTheCallersBuffer) {
  UseTable("664abaa4=\"" + std::string(5000, 'z'));
  const char* text = GetMessage(126);
  EXPECT_EQ(strlen(text), 255u);
  char small[10];
  Translate("Error", small, sizeof small, nullptr, 's');
  EXPECT_STREQ(small, "zzzzzzzzz");
}

TEST_F(TranslationTable, ATableAfterTheArchiveIsNotFound) {
  LoadFile(std::string("MZ....Qel!\x1A\x07", 12) + std::string(100, '\0') + "***messages**\n664abaa4=\"Fehler\"\n");
  EXPECT_EQ(MessageTable.Data, nullptr);
  EXPECT_STREQ(GetMessage(126), "Error");
}

TEST_F(TranslationTable, ATableBeyondTheScannedRangeIsNotFound) {
  std::string farAway(600000, 'x');
  LoadFile(farAway + "***messages**\n664abaa4=\"Fehler\"\n");
  EXPECT_EQ(MessageTable.Data, nullptr);
  std::string near(523264 - 20, 'x');
  LoadFile(near + "***messages**\n664abaa4=\"Fehler\"\n" + std::string(100, 'y'));
  ASSERT_NE(MessageTable.Data, nullptr);
  EXPECT_STREQ(GetMessage(126), "Fehler");
}

TEST_F(TranslationTable, ANulByteEndsTheTableAndReadsStopAtItsSize) {
  LoadFile(std::string("***messages**\n664abaa4=\"A\"\n") + '\0' + "1b0ecf0b=\"x\"\n");
  ASSERT_NE(MessageTable.Data, nullptr);
  EXPECT_EQ(MessageTable.Size, static_cast<int32_t>(strlen(MessageTable.Data)));
  EXPECT_STREQ(GetMessage(126), "A");
  // A tag cut off by the end of the table is no match.
  UseTable("664aba");
  EXPECT_STREQ(GetMessage(126), "Error");
}

TEST_F(TranslationTable, RandomDamagedTablesStayInBounds) {
  // Tables built from the pieces an entry is made of, cut anywhere: every lookup ends
  // inside the table (the sanitizers watch) with a terminated text.
  const std::string pieces[] = {"664abaa4", "=", "\"", "\f", "\f\f", "x", "664aba", "=\"", "%s", "\"\f"};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; round++) {
    std::string table;
    int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; i++) table += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    UseTable(table);
    char out[16];
    Translate("Error", out, sizeof out, nullptr, 's');
    ASSERT_LT(strlen(out), sizeof out);
    const char* message = GetMessage(126);
    ASSERT_LT(strlen(message), kMessageBufferSize);
  }
}

}  // namespace
