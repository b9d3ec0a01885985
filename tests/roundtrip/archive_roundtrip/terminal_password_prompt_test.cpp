// Catches a terminal prompt that never appears, echoes the password, asks once per entry,
// or asks despite --no-prompt: qel runs on a pseudo-terminal and is answered like a person.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "qel_runner.h"

namespace qel_test {
namespace {

struct TerminalRun {
  int exit_code = -1;
  std::string screen;
  int prompts = 0;
};

// Runs qel on a pseudo-terminal in cwd and types answer at every "Password:" prompt.
TerminalRun RunOnTerminal(const std::vector<std::string>& args, const fs::path& cwd, const std::string& answer) {
  TerminalRun run;
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(QEL_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(QEL_BINARY, argv.data());
    _exit(127);
  }
  char buffer[512];
  size_t scanned = 0;  // prompts before this offset are answered
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed the terminal
    run.screen.append(buffer, static_cast<size_t>(n));
    for (size_t at; (at = run.screen.find("Password:", scanned)) != std::string::npos;) {
      scanned = at + 9;
      run.prompts++;
      const std::string line = answer + "\n";
      if (write(terminal, line.data(), line.size()) < 0) break;
    }
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(TerminalPasswordPrompt, AskedOnceWithoutEchoAndWrongAnswersFailTheCrc) {
  const fs::path root = FreshFolder("terminal-prompt");
  WriteBytes(root / "in" / "one.txt", "first secret file\n");
  WriteBytes(root / "in" / "two.txt", "second secret file\n");
  WriteBytes(root / "right.txt", "tty horse\n");
  ASSERT_EQ(RunQel({"a", "--password-file", "right.txt", "enc.qel", "in"}, root).exit_code, 0);

  const TerminalRun right = RunOnTerminal({"x", "-o", "out", "enc.qel"}, root, "tty horse");
  EXPECT_EQ(right.exit_code, 0) << right.screen;
  EXPECT_EQ(right.prompts, 1) << right.screen;
  EXPECT_EQ(right.screen.find("tty horse"), std::string::npos) << "password echoed: " << right.screen;
  EXPECT_EQ(TreeContents(root / "out" / "in"), TreeContents(root / "in"));

  const TerminalRun wrong = RunOnTerminal({"t", "enc.qel"}, root, "not the horse");
  EXPECT_EQ(wrong.exit_code, 3) << wrong.screen;
  EXPECT_EQ(wrong.prompts, 1) << wrong.screen;
}

TEST(TerminalPasswordPrompt, NoPromptNeverAsks) {
  const fs::path root = FreshFolder("terminal-no-prompt");
  WriteBytes(root / "in" / "one.txt", "secret\n");
  WriteBytes(root / "right.txt", "tty horse\n");
  ASSERT_EQ(RunQel({"a", "--password-file", "right.txt", "enc.qel", "in"}, root).exit_code, 0);

  const TerminalRun run = RunOnTerminal({"x", "--no-prompt", "-o", "out", "enc.qel"}, root, "tty horse");
  EXPECT_EQ(run.prompts, 0) << run.screen;
  EXPECT_NE(run.exit_code, 0) << run.screen;
  EXPECT_FALSE(fs::exists(root / "out" / "in" / "one.txt"));
}

}  // namespace
}  // namespace qel_test
