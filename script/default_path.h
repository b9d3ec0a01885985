// Resolution of the Path command's value into the default destination.
// The value is script text; the result is bounded to DestinationSize bytes.
#pragma once

class ScriptHost;

// Relative ".\" paths and absolute paths stay as written; anything else is placed below
// the system's program-files folder. One pair of surrounding quotes is dropped.
void ResolveDefaultPath(const char* value, ScriptHost& host, char* destination);
