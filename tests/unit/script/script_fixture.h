// Resets the process-wide run and script state around each script test.
#pragma once

#include <gtest/gtest.h>

#include "platform/memory.h"
#include "script/execute_script.h"
#include "script/script_state.h"
#include "script/script_syntax.h"
#include "shell/run_state.h"
#include "tests/unit/script/fake_script_host.h"

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetState(); }
  void TearDown() override { ResetState(); }

  void Run(ScriptPass pass, const char* script) { ExecuteScript(host, &actions, pass, script); }

  static void ResetState() {
    SilentMode = 0;
    SilentSwitch = false;
    OverwriteAll = false;
    SkipAllExisting = false;
    TempModeActive = false;
    TempModeDeclined = false;
    SavePathEnabled = false;
    MemFree(DialogText);
    DialogText = nullptr;
    MemFree(LicenseText);
    LicenseText = nullptr;
    DefaultDestination[0] = 0;
  }

  FakeScriptHost host;
  FakeScriptActions actions;
};
