// Deleting a folder with everything in it through the shell, silently.
#pragma once

// No progress, no confirmation; with `quiet` (and always in an unattended run) no error
// box either. False when the shell reports a failure.
bool DeleteTreeSilently(const char* path, bool quiet = false);
