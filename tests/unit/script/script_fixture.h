// Resets the process-wide run and script state around each script test.
#pragma once

#include <gtest/gtest.h>

#include "script/execute_script.h"
#include "script/script_state.h"
#include "script/script_syntax.h"
#include "shell/run_state.h"
#include "tests/unit/script/fake_script_host.h"

// Each test runs ExecuteScript against fresh fakes. SetUp and TearDown both reset the process-wide
// run and script state, so globals such as SilentMode or DialogText cannot leak between tests.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetState(); }
  void TearDown() override { ResetState(); }
  static void ResetState() {
    ResetRunStateToStart();
    ResetScriptStateToStart();
  }

  // Tests that need null actions call ExecuteScript directly instead.
  void Run(ScriptPass pass, const char* script) { ExecuteScript(host, &actions, pass, script); }

  FakeScriptHost host;
  FakeScriptActions actions;
};
