// What x, t and l share: the terminal host installed for the module's reading core,
// archive names handed over in both forms, and the exit code the core settled on.
#pragma once
#include <string>

struct ExtractOptions;

// Installs the console host (Ctrl+C cancels) for the rest of the process. With
// ask_passwords an encrypted entry or header without a known password is asked for on
// the terminal; without it such entries are declined.
void InstallConsoleHost(bool ask_passwords);
// Adds archive (UTF-8) to the options in narrow and wide form; false when too long.
bool AddArchive(ExtractOptions& options, const std::string& archive);
// Fills both forms of the destination, with a trailing separator; false when too long.
bool SetDestination(ExtractOptions& options, const std::string& folder);
// The process exit code after a run of the core.
int CoreExitCode();
