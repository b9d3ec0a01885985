// Listing an archive's entries for the `qel` tool: every file and folder entry with its
// header record (sizes, times, attributes, method, flags, host, CRC) and a UTF-8 name.
// Testing and extracting go through RunExtractionWith (extraction_driver.h).
#pragma once
#include <cstdint>

struct FileHeader;

class EntryListener {
 public:
  // `header` is valid during the call only; `utf8_name` uses '\' between folders.
  virtual void OnEntry(const FileHeader& header, const char* utf8_name) = 0;

 protected:
  ~EntryListener() = default;
};

struct ArchiveSummary {
  bool is_solid = false;
  bool has_comment = false;
  bool headers_encrypted = false;
  bool damaged = false;  // a damaged header was met (already reported)
  int32_t entries = 0;
};

// Walks the archive (following volumes), reporting each entry that starts in it. The
// password is needed only for encrypted headers. False when it is not a readable archive.
bool ListArchiveEntries(const char* archive_name, const char* password, EntryListener& listener,
                        ArchiveSummary* summary);
