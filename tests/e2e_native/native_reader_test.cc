// The command reader through a real pipe: lines split across writes, several
// in one write, near-miss commands, over-long lines, and key lines reaching
// the core's keyboard function.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// The core registers its keyboard function, records every frame, and runs
// until told to quit.
const char kKeyboardScript[] = "init env SET_KEYBOARD_CALLBACK keyboard\n";

size_t runsSoFar(const Sandbox& box) {
  return withPrefix(readLines(box.record), "retro_run ").size();
}

// Waits until `frames` more frames have started: every line written before
// has been read by then.
bool waitFrames(const Sandbox& box, size_t frames) {
  return waitForRecord(box, "retro_run " + std::to_string(runsSoFar(box) + frames) + " ", kWaitMs);
}

TEST(NativeReader, AppliesWholeLinesOnlyAndExactCommandsOnly) {
  Sandbox box;
  std::string err;
  HostProcess* host = startHost(hostLaunch(box, "native_host", kKeyboardScript), &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));

  // Half a line: nothing happens until its end arrives.
  EXPECT_TRUE(sendInput(host, "K 65 1 9", kWaitMs));
  ASSERT_TRUE(waitFrames(box, 3));
  EXPECT_TRUE(withPrefix(readLines(box.record), "keyboard ").empty());
  // The rest, with two more lines and lines that are no command, in one write.
  EXPECT_TRUE(sendInput(host,
                        "7 0\r\nK 70000 1 0 0\nQUIT \n QUIT\nquit\nRESET 1\nSTATE_SAVE x\n"
                        "K 13 0 13 70000\n",
                        kWaitMs));
  ASSERT_TRUE(waitFrames(box, 3));
  // An over-long line ending like a command is dropped whole; the next line counts.
  EXPECT_TRUE(sendInput(host, std::string(10000, 'x') + "QUIT\nK 1 1 1 1\n", kWaitMs));
  ASSERT_TRUE(waitFrames(box, 3));
  for (const std::string& s : statusesSoFar(host)) {
    EXPECT_NE(statusState(s), "stopped") << "no line so far quits";
  }
  EXPECT_TRUE(sendInput(host, "RESET\r\nQUIT\r\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  EXPECT_EQ(r.exitCode, 0);

  std::vector<std::string> record = recordLines(box);
  std::vector<std::string> keys = withPrefix(record, "keyboard ");
  ASSERT_EQ(keys.size(), 4u);
  // From the top of a frame or the input poll, whichever read them first.
  for (std::string& k : keys) k = k.substr(0, k.find(" in_run="));
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "keyboard down=1 keycode=65 character=97 modifiers=0",
                      "keyboard down=1 keycode=70000 character=0 modifiers=0",
                      "keyboard down=0 keycode=13 character=13 modifiers=4464",
                      "keyboard down=1 keycode=1 character=1 modifiers=1",
                  }));
  EXPECT_EQ(withPrefix(record, "retro_reset").size(), 1u);
  EXPECT_EQ(r.stderrText.find("INPUT_LINE"), std::string::npos);
  EXPECT_FALSE(pathExists(joinPath(box.dir.path, "x")));
}

}  // namespace

TEST(NativeReader, ReadsAFileAsStandardInput) {
  // A launcher (or a person at a shell) may hand the host a file of commands:
  // they are read without waiting, a key, then QUIT, its last line without LF.
  // The core would run 600 frames before shutting down by itself. The whole
  // file is read at the top of the first frame, which still runs: a core
  // whose game is unloaded before any frame ran may not survive it.
  Sandbox box;
  std::string commands = joinPath(box.dir.path, "commands.txt");
  ASSERT_TRUE(writeTextFile(commands, "K 65 1 97 0\r\nQUIT"));
  HostLaunch launch = hostLaunch(box, "native_host",
                                 kKeyboardScript + std::string("frame 600 env SHUTDOWN null\n"));
  launch.stdinFile = commands;
  HostResult r = runHost(launch, "", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> record = recordLines(box);
  EXPECT_EQ(withPrefix(record, "retro_run ").size(), 1u);
  std::vector<std::string> keys = withPrefix(record, "keyboard ");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].substr(0, keys[0].find(" in_run=")),
            "keyboard down=1 keycode=65 character=97 modifiers=0");
  EXPECT_EQ(statusStates(r.packets).back(), "stopped");
}
