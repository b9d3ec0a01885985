// Where the reader and the driver get a password when they need one: the session password
// when the setup script or the command line set it, else the user's answer to a prompt.
// Without a way to ask, no password can be had and the caller treats it as declined.
#pragma once
#include <cstddef>

// Writes a non-empty, terminated password into `password` (`size` bytes) and returns true,
// or returns false when none was given. `shown_name` names the file or archive in the prompt.
bool RequestPassword(char* password, size_t size, const char* shown_name);
