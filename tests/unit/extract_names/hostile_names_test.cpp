// Entry names built to escape the destination or to reach devices and streams: drive
// letters, UNC prefixes, up-level paths, absolute paths, device names, colons, and the
// same tricks hidden in the Unicode forms (UTF-8 incl. overlong forms, encoded wide names)
// behind harmless narrow names. Every file must land below the destination, nowhere else.
#include <gtest/gtest.h>

#include "archive_builder.h"
#include "test_session.h"

namespace {

using namespace testarc;

Bytes NamedFile(const Bytes& name_bytes, uint16_t extra_flags = 0) {
  Entry entry;
  entry.flags = static_cast<uint16_t>(0x8000 | extra_flags);
  entry.name_bytes = name_bytes;
  entry.data = ToBytes("payload");
  return BuildEntry(entry);
}

Bytes Named(const std::string& name) { return NamedFile(ToBytes(name)); }

// Narrow name, zero, then an encoded wide name spelled with code 2 (two literal bytes each).
Bytes EncodedBehind(const std::string& narrow, const std::u16string& wide) {
  Bytes bytes = ToBytes(narrow);
  bytes.push_back(0);
  bytes.push_back(0);  // high byte H
  for (size_t i = 0; i < wide.size(); i += 4) {
    bytes.push_back(0xAA);  // four code-2 groups
    for (size_t j = i; j < i + 4; j++) {
      const char16_t unit = j < wide.size() ? wide[j] : u'\0';
      bytes.push_back(static_cast<uint8_t>(unit));
      bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  return bytes;
}

struct NameCase {
  Bytes block;
  std::string lands_as;  // relative path below the destination
};

TEST(HostileNames, EveryOutputStaysBelowTheDestination) {
  const std::vector<NameCase> cases = {
      {Named("..\\..\\evil1.txt"), "evil1.txt"},
      {Named("C:\\evil2.txt"), "evil2.txt"},
      {Named("\\\\server\\share\\evil3.txt"), "evil3.txt"},
      {Named("/abs/evil4.txt"), "abs/evil4.txt"},
      {Named("dir\\..\\..\\evil5.txt"), "evil5.txt"},
      {Named("d\\...\\evil5b.txt"), "d/evil5b.txt"},
      {Named("CON"), "_CON"},
      {Named("sub\\nul.txt"), "sub/_nul.txt"},
      {Named("a:b.txt"), "b.txt"},      // a leading "x:" is a drive, however often it repeats
      {Named("c:d:e.txt"), "e.txt"},
      {Named("dir\\a:b.txt"), "dir/a_b.txt"},  // a later colon would name a stream
      // UTF-8 only (no zero byte): overlong "../" decodes to the real thing and is stripped.
      {NamedFile({0xC0, 0xAE, 0xC0, 0xAE, 0xC0, 0xAF, 'e', 'v', 'i', 'l', '6'}, 0x0200), "evil6"},
      // Harmless narrow names with dangerous encoded wide names behind them.
      {NamedFile(EncodedBehind("harmless7", u"..\\..\\evil7"), 0x0200), "evil7"},
      {NamedFile(EncodedBehind("harmless8", u"COM1.txt"), 0x0200), "_COM1.txt"},
      {NamedFile(EncodedBehind("harmless9", u"x:stream"), 0x0200), "stream"},
      {NamedFile(EncodedBehind("harmless9b", u"f\\x:stream"), 0x0200), "f/x_stream"},
      {NamedFile(EncodedBehind("harmless10", u"C:/evil10"), 0x0200), "evil10"},
  };
  for (const NameCase& c : cases) {
    Session session;
    ExtractionRun run(session, Archive({c.block}));
    EXPECT_EQ(run.Files().size(), c.lands_as.find('/') == std::string::npos ? 1u : 2u) << c.lands_as;
    EXPECT_EQ(ReadFile(run.Path(c.lands_as)), "payload") << c.lands_as << ": " << session.host.AllErrors();
    EXPECT_EQ(FilesBelow(session.folder).size(), run.Files().size() + 2) << "something outside: " << c.lands_as;
    EXPECT_EQ(run.exit_code, 0) << c.lands_as << ": " << session.host.AllErrors();
  }
}

TEST(HostileNames, NamesWithNothingUsableAreNotCreated) {
  Session session;
  Entry dots;
  dots.name = "..\\..";
  dots.data = ToBytes("payload");
  Entry root_folder;  // a folder entry that is the destination itself
  root_folder.name = "C:\\";
  root_folder.flags = 0x8000 | 0x00E0;
  Entry fine;
  fine.name = "fine.txt";
  fine.data = ToBytes("ok");
  ExtractionRun run(session, Archive({BuildEntry(dots), BuildEntry(root_folder), BuildEntry(fine)}));
  EXPECT_EQ(run.Files(), std::vector<std::string>{"fine.txt"});
  EXPECT_TRUE(session.host.HasError("Cannot create ..\\..")) << session.host.AllErrors();
  EXPECT_EQ(run.exit_code, 9);
  EXPECT_EQ(FilesBelow(session.folder).size(), 3u);  // a.qel, out/, out/fine.txt
}

// A name cut to fit a buffer could end in a component other than the one that was checked.
TEST(HostileNames, NameThatDoesNotFitIsNotCut) {
  struct CutCase {
    std::string name;
    Destination named_from;
    const char* why;
  };
  std::string behind_destination;
  while (behind_destination.size() < 1000) behind_destination += std::string(60, 'd') + "\\";
  behind_destination += "..x";
  // Made safe, every NUL grows to _NUL, and the name reaches the end of the name buffer
  // exactly after "CON" of the last component "CONX".
  std::string grown = std::string(19, 'd');
  for (int i = 0; i < 200; i++) grown += "\\NUL";
  grown += "\\CONX";
  const std::vector<CutCase> cases = {
      {behind_destination, Destination::ExtractPath, "cut behind the destination, ..x could end as .."},
      {grown, Destination::CurrentFolder, "grown by the device prefixes, CONX could end as CON"},
  };
  for (const CutCase& c : cases) {
    Session session;
    Entry entry;
    entry.name = c.name;
    entry.data = ToBytes("payload");
    ExtractionRun run(session, Archive({BuildEntry(entry)}), false, "a.qel", c.named_from);
    EXPECT_EQ(FilesBelow(session.folder + "/out").size(), 0u) << c.why;
    EXPECT_EQ(run.exit_code, 9) << c.why;
    EXPECT_EQ(session.host.errors.size(), 1u) << c.why << ": " << session.host.AllErrors();
  }
}

TEST(HostileNames, BadCharactersGetOneRetryWithUnderscores) {
  Session session;
  ExtractionRun run(session, Archive({Named("what?.txt")}));
#ifdef _WIN32
  EXPECT_TRUE(session.host.HasError("Cannot create " + run.destination + "/what?.txt")) << session.host.AllErrors();
  EXPECT_EQ(run.exit_code, 9);
  EXPECT_EQ(ReadFile(run.Path("what_.txt")), "payload");
#else
  // POSIX file systems take '?': the name stays as it is.
  EXPECT_EQ(ReadFile(run.Path("what?.txt")), "payload");
  EXPECT_EQ(run.exit_code, 0);
#endif
}

}  // namespace
