// The setup-script interpreter (see execute_script.h). Blocks are not skipped: their lines
// are read again as ordinary lines, so a command line inside a block acts as a command.
#include "script/execute_script.h"

#include <cstring>

#include "platform/memory.h"
#include "script/default_path.h"
#include "script/script_commands.h"
#include "script/script_host.h"
#include "script/script_state.h"
#include "script/script_syntax.h"
#include "shell/error_state.h"
#include "shell/run_state.h"

namespace {

// This is the count of argument buffers per line, matching the six shortcut arguments.
constexpr int ArgumentCount = 6;
constexpr char TextSeparator[] = "<br>";
// Room kept after DialogText for the separator and the terminator of the next Text.
constexpr size_t TextSeparatorRoom = sizeof(TextSeparator);

// The buffers of one line; 32 KB, so they live on the heap rather than the stack.
struct ScriptLine {
  // Holds the text before the first "=", or the whole line when there is none.
  char name[ScriptFieldSize];
  // Holds the text after "=", before environment expansion.
  char raw_value[ScriptFieldSize];
  // Holds the expanded value, or raw_value when expansion did not fit. It is empty for a line
  // without "=".
  char value[ScriptFieldSize];
  // These are the comma-separated parts of value. When there are fewer than six, the remaining
  // buffers are emptied.
  char arguments[ArgumentCount][ScriptFieldSize];
  // Distinguishes "Text=..." from a Text line followed by a block.
  bool has_equals;
};

void ApplySilent(const char* value) {
  // Once SilentMode is 1, no later Silent line changes it.
  if (SilentMode == 1) return;
  // A leading digit gives that mode, so "Silent=1" gives 1. An empty or non-digit value, such as
  // "Silent=" or "Silent=yes", gives 2.
  SilentMode = (value[0] >= '0' && value[0] <= '9') ? value[0] - '0' : 2;
}

void ApplyOverwrite(const char* value) {
  // An empty value or "1" overwrites all, "0" clears both flags, and "2" skips existing entries.
  // Any other first character leaves both flags as they were.
  switch (value[0]) {
    case 0:
    case '1':
      OverwriteAll = true;
      SkipAllExisting = false;
      break;
    case '0':
      OverwriteAll = false;
      SkipAllExisting = false;
      break;
    case '2':
      OverwriteAll = false;
      SkipAllExisting = true;
      break;
    default:
      break;
  }
}

// Joins the new text to DialogText with "<br>" between Text commands.
void AppendDialogText(const char* text) {
  size_t old_length = DialogText != nullptr ? std::strlen(DialogText) : 0;
  if (DialogText != nullptr) {
    // The separator, terminator included, goes into the room the previous allocation reserved. For
    // example, "ab" gets 7 bytes; a later "cd" writes "<br>\0" at 2..6, reallocates 13 bytes and
    // copies "cd" at 6.
    std::memcpy(DialogText + old_length, TextSeparator, sizeof(TextSeparator));
    old_length += std::strlen(TextSeparator);
  }
  size_t new_length = std::strlen(text);
  char* joined = static_cast<char*>(MemRealloc(DialogText, old_length + new_length + TextSeparatorRoom));
  if (joined == nullptr) ReportMemoryError();
  if (DialogText == nullptr) joined[0] = 0;
  std::memcpy(joined + old_length, text, new_length + 1);
  DialogText = joined;
}

void PerformText(const ScriptLine& line, const char* next_line) {
  if (line.has_equals) {
    AppendDialogText(line.value);
    return;
  }
  // Without "=", the text is the block that starts on the following line.
  char* block = ReadScriptBlock(next_line);
  AppendDialogText(block);
  MemFree(block);
}

void PerformPath(const ScriptLine& line, ScriptHost& host, ScriptActions* actions) {
  ResolveDefaultPath(line.value, host, DefaultDestination);
  char shown[DestinationSize];
  // `shown` may be replaced by a saved destination, while DefaultDestination keeps the resolved
  // default.
  std::memcpy(shown, DefaultDestination, DestinationSize);
  if (actions != nullptr) actions->LoadSavedPath(shown);
  host.ShowDestination(shown);
  host.AddDestinationChoice(DefaultDestination);
  // Both destinations are offered, but the saved one only when it differs, so the list holds no
  // duplicate.
  if (std::strcmp(shown, DefaultDestination) != 0) host.AddDestinationChoice(shown);
}

void PerformLicense(const ScriptLine& line, ScriptHost& host, const char* next_line) {
  // An empty value keeps the current caption.
  if (line.value[0] != 0) host.SetCaption(line.value);
  char* block = ReadScriptBlock(next_line);
  // A later License line replaces the text of an earlier one.
  MemFree(LicenseText);
  LicenseText = block;
}

// The question is "text@caption" when the value has no comma, else the first two arguments.
void PerformTempFolder(ScriptLine& line, ScriptActions& actions) {
  // With no value, or under the silent switch, the folder is prepared without any question.
  if (line.value[0] == 0 || SilentSwitch) {
    actions.PrepareTempFolder(nullptr, nullptr);
    return;
  }
  char* question = line.arguments[0];
  const char* caption = line.arguments[1];
  char* at_sign = std::strchr(line.value, '@');
  // For example, "Proceed?@Setup" gives the question "Proceed?" and the caption "Setup". A value
  // with a comma, or with nothing after "@", uses the arguments split earlier, which the cut below
  // does not change.
  if (std::strchr(line.value, ',') == nullptr && at_sign != nullptr && at_sign[1] != 0) {
    *at_sign = 0;
    question = line.value;
    caption = at_sign + 1;
  }
  UnescapeQuestion(question);
  actions.PrepareTempFolder(question, caption);
}

void Perform(ScriptCommand command, ScriptPass pass, ScriptLine& line, const char* next_line,
             ScriptHost& host, ScriptActions* actions) {
  // Silent and Overwrite act in every pass. Each other command acts only in its own pass, and
  // setup actions also need non-null actions.
  switch (command) {
    case CommandSilent:
      ApplySilent(line.value);
      return;
    case CommandOverwrite:
      ApplyOverwrite(line.value);
      return;
    case CommandText:
      if (pass == PassDialog) PerformText(line, next_line);
      return;
    case CommandTitle:
      if (pass == PassDialog) host.SetCaption(line.value);
      return;
    case CommandPath:
      if (pass == PassDialog) PerformPath(line, host, actions);
      return;
    case CommandLicense:
      if (pass == PassLicense) PerformLicense(line, host, next_line);
      return;
    case CommandSavePath:
      if (pass == PassInit) SavePathEnabled = true;
      return;
    case CommandTempMode:
      if (pass == PassInit) {
        // TempMode implies a silent mode of 2, unless a mode was already set.
        if (SilentMode == 0) SilentMode = 2;
        TempModeActive = true;
      } else if (pass == PassTempFolder && actions != nullptr) {
        PerformTempFolder(line, *actions);
      }
      return;
    case CommandDelete:
      if (pass == PassDelete && actions != nullptr) actions->DeleteMatching(line.value);
      return;
    case CommandPresetup:
      if (pass == PassPresetup && actions != nullptr) actions->RunSetupProgram(line.value, true);
      return;
    case CommandSetup:
      if (pass == PassSetup && actions != nullptr) actions->RunSetupProgram(line.value, false);
      return;
    case CommandShortcut:
      if (pass == PassShortcut && actions != nullptr) {
        // The rows of the argument array are gathered into the pointer array that the action
        // takes.
        const char* const arguments[ArgumentCount] = {line.arguments[0], line.arguments[1], line.arguments[2],
                                                      line.arguments[3], line.arguments[4], line.arguments[5]};
        actions->CreateScriptShortcut(arguments);
      }
      return;
    // ExtSign is recognised, so it is not unknown, but it does nothing in any pass.
    case CommandExtSign:
    case CommandNone:
      return;
  }
}

}  // namespace

void ExecuteScript(ScriptHost& host, ScriptActions* actions, ScriptPass pass, const char* script) {
  if (script == nullptr) return;
  // One ScriptLine is reused for every line and freed once at the end.
  ScriptLine* line = static_cast<ScriptLine*>(MemAllocOrFatal(sizeof(ScriptLine)));

  const char* position = script;
  // `position` becomes the start of the next line, which block commands read as their block.
  while ((position = ReadScriptLine(position, line->name, line->raw_value, &line->has_equals)) != nullptr) {
    line->value[0] = 0;
    // Expansion runs only for lines with "=". When it fails, the raw value is used as written.
    if (line->has_equals && !host.ExpandEnvironment(line->raw_value, line->value, ScriptFieldSize))
      std::memcpy(line->value, line->raw_value, ScriptFieldSize);
    const char* argument = line->value;
    // Each split starts where the previous one stopped. Past the last argument, the buffers stay
    // empty.
    for (auto& buffer : line->arguments) argument = SplitScriptArgument(argument, buffer);

    ScriptCommand command = FindScriptCommand(line->name);
    // Unknown names, including names with trailing blanks, are ignored.
    if (command != CommandNone) Perform(command, pass, *line, position, host, actions);
  }
  MemFree(line);
}
