// The start dialog's message log and progress bar: the text area turns into the log on
// the first line; error lines are bold dark red.
#pragma once
#include <cstdint>

void AppendLogLineToDialog(bool is_error, const char* text);
void SetDialogProgressBar(uint64_t total, uint64_t processed);
