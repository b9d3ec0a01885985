// Turns the bytes of one header into its record. The cursor bounds every read, so a damaged
// header yields zeros for missing fields, never a read outside the bytes that were read.
// CRC checks and reports belong to the reader; this file only decodes.
#pragma once
#include <cstdint>

#include "archive/header_cursor.h"
#include "archive/header_records.h"

BlockPrefix ParsePrefix(HeaderCursor& cursor);
void ParseMainBody(HeaderCursor& cursor, const BlockPrefix& prefix, MainHeader& main);
// File entries get their names decoded and the host rules applied; sub-blocks keep their
// raw name (such as "CMT") and get subblock_data. Extended times always go to `times_owner`
// (the file-entry record, as the format's readers have always done).
void ParseEntryBody(HeaderCursor& cursor, const BlockPrefix& prefix, FileHeader& entry,
                    FileHeader& times_owner);
void ParseEndBody(HeaderCursor& cursor, const BlockPrefix& prefix, EndHeader& end);
// Data-area size of a generic block: the u32 after the prefix when flag 0x8000 is set.
uint32_t ParseGenericDataSize(HeaderCursor& cursor, const BlockPrefix& prefix);

// The extended-time field; times[0] (modification) must already hold dos_time.
void ParseExtTime(HeaderCursor& cursor, TimeRecord* const (&times)[4]);

// Second host rule: for host_os 3 or more the stored attributes mean nothing here.
void MapHostAttributes(FileHeader& entry);
