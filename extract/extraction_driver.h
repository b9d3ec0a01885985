// The extraction driver: walks an archive and turns its entries into files and folders
// below the current directory (or options.ExtractPath), checking every CRC. Nothing an
// archive says can place a file outside the destination.
#pragma once

struct ExtractOptions;

// The module's run: command "X", mask "*", the given archive (its own file). The outcome
// is in the exit code, LoggedErrorCount and RunState.
void RunExtraction(const char* archive_name);

// The same run with options the caller filled (archive names, masks, ExtractPath,
// Password, TestOnly, NoPrompts). Returns the number of files and folders handled.
int RunExtractionWith(ExtractOptions& options);
