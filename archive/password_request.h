// Where the reader and the driver get a password when they need one: the session password
// once it is known, else the user's answer to the installed UI host's prompt. The answer
// becomes the session password, so a run asks at most once.
#pragma once
#include <cstddef>

// Writes the password into `password` (`size` bytes, terminated) and returns true when it
// is not empty. Cancel at the prompt empties `password`, sets RunState to cancel and
// returns false; an empty answer is not remembered, so the next request asks again.
// `shown_name` names the file or archive in the prompt.
bool RequestPassword(char* password, size_t size, const char* shown_name);
