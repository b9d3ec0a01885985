// The seams between the portable script interpreter and the system it runs on.
// ScriptHost carries the dialog-side effects and the system look-ups every pass needs;
// ScriptActions carries the setup actions (programs, shortcuts, deletion, temporary
// folder, saved paths). Both are implemented for Windows and by test doubles.
#pragma once

class ScriptHost {
 public:
  // Expands %name% references with the system's environment. False when the result does
  // not fit `size` bytes; the value is then used as written.
  virtual bool ExpandEnvironment(const char* text, char* expanded, int size) = 0;
  // Caption of the window the pass runs for (start dialog: Title; licence dialog: License).
  virtual void SetCaption(const char* text) = 0;
  // Destination box: its text, then the entries of its drop-down list.
  virtual void ShowDestination(const char* path) = 0;
  virtual void AddDestinationChoice(const char* path) = 0;
  // The system's program-files folder; false when it cannot be read.
  virtual bool ReadProgramFilesFolder(char* folder, int size) = 0;

 protected:
  ~ScriptHost() = default;
};

class ScriptActions {
 public:
  // Replaces `path` (DestinationSize bytes) by the destination saved for it, if any.
  virtual void LoadSavedPath(char* path) = 0;
  // Chooses the temporary folder for the destination box; with a question, asks it and
  // cancels the run on any answer but Yes.
  virtual void PrepareTempFolder(const char* question, const char* caption) = 0;
  virtual void DeleteMatching(const char* mask) = 0;
  // `command` is a ScriptFieldSize buffer the action may change in place.
  virtual void RunSetupProgram(char* command, bool presetup) = 0;
  // kind, target, subfolder, description, shortcut name, icon.
  virtual void CreateScriptShortcut(const char* const arguments[6]) = 0;
  // Around the extraction rather than in a pass: the Install handler stores the chosen
  // destination and, in temporary mode, makes the folder it extracts into; the end of
  // the run removes that folder.
  virtual void StoreSavedPath(const char* destination) = 0;
  // Makes a new temporary folder, never one that already exists (another installer may
  // be using it), and writes its name into `destination` (DestinationSize bytes). False
  // when no folder could be made.
  virtual bool CreateTempFolder(char* destination) = 0;
  // Removes only the folder CreateTempFolder made in this run, with everything in it.
  virtual void RemoveTempFolder() = 0;

 protected:
  ~ScriptActions() = default;
};
