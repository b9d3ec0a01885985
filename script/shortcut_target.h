// The text side of a Shortcut line: which shell folder, which program with which
// arguments, and the link file's name. The system side (folders, the link object) is
// the platform's; existence tests are passed in so these rules run anywhere.
#pragma once
#include <cstddef>

// Shell folder ids of the shortcut kinds: P program menu, S start menu, T start-up,
// anything else (or nothing) the desktop.
constexpr int kFolderProgramMenu = 2;
constexpr int kFolderStartup = 7;
constexpr int kFolderStartMenu = 11;
constexpr int kFolderDesktop = 16;

int ShortcutFolderId(const char* kind);

using FileExistsFn = bool (*)(const char* name);

// Splits the target text into the program and its arguments: a quoted program ends at
// its closing quote; an unquoted one that names no file is cut at the last blank or
// slash before which an existing file is named. Both outputs hold `size` bytes.
void SplitShortcutTarget(const char* text, FileExistsFn exists, char* target, char* arguments, size_t size);

// The link file: `folder` (ending in a backslash), then the name part of `shortcut_name`,
// or of `target_text` when no name is given, with ".lnk" added unless it is there.
// False when the result does not fit `size` bytes.
bool ShortcutLinkFile(const char* folder, const char* shortcut_name, const char* target_text, char* link,
                      size_t size);
