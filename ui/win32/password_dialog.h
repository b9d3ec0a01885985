// The password prompt GETPASSWORD1: the file or archive name with a path ellipsis, a
// password box, OK and Cancel. Owned by the start dialog when it exists.
#pragma once
#include <cstddef>

// True for OK with the typed text (at most 127 characters, possibly empty) in answer;
// false for Cancel or when the dialog cannot be shown.
bool AskPasswordInDialog(char* answer, size_t size, const char* shown_name);
