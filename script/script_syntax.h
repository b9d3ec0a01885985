// Line, argument and block syntax of the setup script carried in the archive comment.
// Trusts nothing about the text: every buffer is bounded and over-long input is cut.
#pragma once

// Every name, value and argument buffer of the script holds this many bytes.
constexpr int ScriptFieldSize = 4096;
// A Text or License block collects at most this many bytes, terminator included.
constexpr int ScriptBlockSize = 65536;

// Copies the line at `position` into `name`. With a `value` buffer, the first "=" splits
// the line: the text after it goes raw into `value` (expansion is the caller's job) and
// `has_equals` is set. Returns the start of the next line, or null at the end of the text.
const char* ReadScriptLine(const char* position, char* name, char* value, bool* has_equals);

// Copies one comma-separated argument of a value into `argument` with the quoting rules
// of the script. Returns where the next argument starts, or null when none follows.
const char* SplitScriptArgument(const char* position, char* argument);

// Collects the "{" ... "}" block that follows a line. Returns a heap text of
// ScriptBlockSize bytes (free with MemFree); running out of memory is fatal.
char* ReadScriptBlock(const char* position);

// In-place unescaping of the temporary-mode question: "\\" and "\n".
void UnescapeQuestion(char* text);
