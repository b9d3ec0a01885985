// libFuzzer target for the setup-script interpreter. The script is the archive comment,
// so it is outside input: the input runs through every pass, once with setup actions and
// once without (as where none exist), with test doubles for the dialog and the actions.
// Any crash, hang, leak or out-of-bounds access shows up here.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/execute_script.h"
#include "script/script_state.h"
#include "shell/run_state.h"
#include "tests/support/fuzz_entry.h"
#include "tests/unit/script/fake_script_host.h"

namespace {

// The order the module runs them in: after loading, the start dialog, the licence, the
// temporary folder, Install (Presetup, Delete), after extraction, and at the end.
constexpr ScriptPass kPasses[] = {PassInit,     PassDialog, PassLicense,  PassTempFolder,
                                  PassPresetup, PassDelete, PassShortcut, PassSetup};

}  // namespace

void FuzzOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  FakeScriptHost host;
  host.environment = {{"ProgramFiles", "C:\\Program Files"}, {"TEMP", "C:\\Temp"}};
  FakeScriptActions actions;
  for (ScriptActions* with : {static_cast<ScriptActions*>(&actions), static_cast<ScriptActions*>(nullptr)}) {
    ResetRunStateToStart();
    ResetScriptStateToStart();
    for (ScriptPass pass : kPasses) ExecuteScript(host, with, pass, script.c_str());
  }
  ResetRunStateToStart();
  ResetScriptStateToStart();
}
