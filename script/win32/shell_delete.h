// Deleting a folder with everything in it through the shell, silently.
#pragma once

// No user interface, no confirmation. False when the shell reports a failure.
bool DeleteTreeSilently(const char* path);
