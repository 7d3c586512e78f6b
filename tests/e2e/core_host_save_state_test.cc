// STATE_SAVE and STATE_LOAD through core_host: the file holds exactly the
// core's bytes, every command ends in one status message, and a save that
// fails leaves the previous file as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e_support.h"

namespace {

namespace fs = std::filesystem;

fs::path fsPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Key order is the encoder's: sorted.
std::string savedText(const std::string& path, uint64_t bytes) {
  return "{\"bytes\":" + std::to_string(bytes) + ",\"path\":" + jsonQuote(path) +
         ",\"state\":\"state_saved\"}";
}
std::string loadedText(const std::string& path, uint64_t bytes) {
  return "{\"bytes\":" + std::to_string(bytes) + ",\"path\":" + jsonQuote(path) +
         ",\"state\":\"state_loaded\"}";
}
std::string errorText(const std::string& operation, const std::string& path,
                      const std::string& message) {
  return "{\"message\":" + jsonQuote(message) + ",\"operation\":\"" + operation +
         "\",\"path\":" + jsonQuote(path) + ",\"state\":\"state_error\"}";
}

// A state_error carrying the system's text for a failed `verb` ("open",
// "write", ...) on `path`: the text itself differs between systems.
void expectSystemError(const std::string& text, const std::string& operation,
                       const std::string& verb, const std::string& path) {
  std::string head = "{\"message\":" + jsonQuote(verb + " " + path + ": ");
  head.pop_back();  // the closing quote: the system's text follows
  std::string tail = "\",\"operation\":\"" + operation + "\",\"path\":" + jsonQuote(path) +
                     ",\"state\":\"state_error\"}";
  ASSERT_TRUE(startsWith(text, head)) << text;
  ASSERT_TRUE(endsWith(text, tail)) << text;
  std::string reason = text.substr(head.size(), text.size() - head.size() - tail.size());
  EXPECT_FALSE(reason.empty()) << text;
  EXPECT_FALSE(endsWith(reason, "\\n") || endsWith(reason, "\\r") || endsWith(reason, " ")) << text;
}

std::vector<std::string> stateMessages(const HostResult& r) {
  std::vector<std::string> out;
  for (const std::string& text : statusTexts(r.packets)) {
    if (startsWith(statusState(text), "state_")) out.push_back(text);
  }
  return out;
}

// The test core's state: its game frame, then bytes (i * 7 + 3).
bool isCoreState(const std::string& bytes, size_t size, uint64_t* frame) {
  if (bytes.size() != size || size < 8) return false;
  *frame = 0;
  for (size_t i = 0; i < 8; ++i) *frame |= uint64_t(uint8_t(bytes[i])) << (8 * i);
  for (size_t i = 8; i < size; ++i) {
    if (uint8_t(bytes[i]) != uint8_t(i * 7 + 3)) return false;
  }
  return true;
}

std::vector<std::string> leftoverTempFiles(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(fsPath(dir), ec)) {
    std::u8string name = e.path().filename().u8string();
    std::string text(name.begin(), name.end());
    if (text.find(".tmp") != std::string::npos) out.push_back(text);
  }
  return out;
}

// Waits until the core has run `frames` frames after the record's last line
// starting with `prefix`.
bool waitForFramesAfter(const Sandbox& box, const std::string& prefix, size_t frames) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < end) {
    size_t runs = 0;
    bool seen = false;
    for (const std::string& line : readLines(box.record)) {
      if (startsWith(line, prefix)) seen = true, runs = 0;
      if (startsWith(line, "retro_run ")) ++runs;
    }
    if (seen && runs >= frames) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Save, load it back, then each way a load or save of a working core fails.
// The save path has spaces and a backslash, which JSON doubles.
TEST(CoreHostSaveState, RoundTripAndFileErrors) {
  Sandbox box;
  std::string saves = joinPath(box.dir.path, "my saves");
  ASSERT_TRUE(makeDirectories(joinPath(saves, "a")));  // holds the file where \ separates
  const std::string slot = joinPath(saves, "a\\b c.state");
  const std::string noDir = joinPath(joinPath(box.dir.path, "missing"), "x.state");
  const std::string noFile = joinPath(box.dir.path, "none.state");
  const std::string empty = joinPath(box.dir.path, "empty.state");
  const std::string wrong = joinPath(box.dir.path, "wrong.state");
  ASSERT_TRUE(writeTextFile(empty, ""));
  ASSERT_TRUE(writeTextFile(wrong, "ten bytes!"));
  const size_t kSize = 100000;

  std::string err;
  HostProcess* host =
      startHost(hostLaunch(box, "core_host", "state_size " + std::to_string(kSize) + "\n"), &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
  EXPECT_TRUE(sendInput(host, "STATE_SAVE " + slot + "\n", kWaitMs));
  ASSERT_TRUE(waitForStatus(host, "state_saved", kWaitMs));
  std::string saved;
  ASSERT_TRUE(readTextFile(slot, &saved));
  uint64_t frame = 0;
  EXPECT_TRUE(isCoreState(saved, kSize, &frame)) << "size " << saved.size();
  // Let the game move on, so that the load visibly takes it back.
  ASSERT_TRUE(waitForFramesAfter(box, "retro_serialize ", 3));
  EXPECT_TRUE(sendInput(host,
                        "  STATE_LOAD   " + slot + "  \nSTATE_SAVE " + noDir + "\nSTATE_LOAD " +
                            noFile + "\nSTATE_LOAD " + empty + "\nSTATE_LOAD " + wrong + "\nQUIT\n",
                        kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  expectCleanExit(r);

  std::vector<std::string> messages = stateMessages(r);
  ASSERT_EQ(messages.size(), 6u);
  EXPECT_EQ(messages[0], savedText(slot, kSize));
  EXPECT_EQ(messages[1], loadedText(slot, kSize));
  expectSystemError(messages[2], "save", "open", noDir);
  expectSystemError(messages[3], "load", "open", noFile);
  EXPECT_EQ(messages[4], errorText("load", empty, "Fichier de save-state introuvable"));
  EXPECT_EQ(messages[5], errorText("load", wrong, "retro_unserialize a échoué"));
  EXPECT_FALSE(pathExists(joinPath(box.dir.path, "missing")));  // no directory is made

  // The core got its own bytes back and went back to the saved frame: the
  // save into the missing directory, right after the load, serialised it.
  std::vector<std::string> lines = recordLines(box);
  std::string f = std::to_string(frame);
  EXPECT_EQ(countPrefix(
                lines, "retro_serialize size=" + std::to_string(kSize) + " game=" + f + " -> true"),
            2u);
  EXPECT_EQ(
      countPrefix(lines, "retro_unserialize size=" + std::to_string(kSize) + " -> true game=" + f),
      1u);
  EXPECT_EQ(countPrefix(lines, "retro_unserialize size=10 -> false (size)"), 1u);
  EXPECT_EQ(countPrefix(lines, "retro_unserialize"), 2u);  // not for the failed reads
  EXPECT_EQ(leftoverTempFiles(saves), std::vector<std::string>{});
  EXPECT_EQ(leftoverTempFiles(joinPath(saves, "a")), std::vector<std::string>{});
}

// What a core without the exports, or one that refuses, gets for a save and
// then a load of the same path.
TEST(CoreHostSaveState, RefusalsByTheCore) {
  struct Case {
    const char* core;
    const char* script;
    const char* save;  // the expected message, or "" for state_saved
    const char* load;  // the expected message, "" for state_loaded, null for no load
  } cases[] = {
      {"test_core_bare", "", "Core sans support save-state", "Core sans support load-state"},
      {"test_core_no_unserialize", "", "", "Core sans support load-state"},
      {"test_core", "state_size 0\n", "Taille de save-state invalide", nullptr},
      {"test_core", "state_size 1073741825\n", "Taille de save-state invalide", nullptr},
      {"test_core", "serialize fail\nunserialize fail\n", "retro_serialize a échoué",
       "retro_unserialize a échoué"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.core) + " " + c.script);
    Sandbox box(c.core);
    const std::string path = joinPath(box.dir.path, "slot.state");
    // A state of the default size to load when the save does not make one.
    std::string state(64, '\0');
    for (size_t i = 8; i < state.size(); ++i) state[i] = char(i * 7 + 3);
    if (*c.save) {
      ASSERT_TRUE(writeTextFile(path, state));
    }
    std::string input = "STATE_SAVE " + path + "\n";
    if (c.load) input += "STATE_LOAD " + path + "\n";
    HostResult r = runHost(hostLaunch(box, "core_host", c.script), input + "QUIT\n", kWaitMs);
    expectCleanExit(r);
    std::vector<std::string> messages = stateMessages(r);
    ASSERT_EQ(messages.size(), c.load ? 2u : 1u);
    EXPECT_EQ(messages[0], *c.save ? errorText("save", path, c.save) : savedText(path, 64));
    if (c.load) {
      EXPECT_EQ(messages[1], *c.load ? errorText("load", path, c.load) : loadedText(path, 64));
    }
    // A refused save leaves the file there as it was.
    std::string after;
    EXPECT_TRUE(readTextFile(path, &after));
    uint64_t frame = 0;
    EXPECT_TRUE(isCoreState(after, 64, &frame));
    recordLines(box);
  }
}

// A real write failure half-way through the state: the host runs under a
// file size limit far below the state size, through the shell's ulimit. The
// host ignores SIGXFSZ itself, so the write fails with EFBIG and is reported.
TEST(CoreHostSaveState, SaveFailingWhileWritingKeepsThePreviousFile) {
  if (pathSeparator() != '/') GTEST_SKIP() << "needs a POSIX shell's ulimit";
  Sandbox box;
  const std::string saves = joinPath(box.dir.path, "saves dir");
  ASSERT_TRUE(makeDirectories(saves));
  const std::string slot = joinPath(saves, "slot.state");
  ASSERT_TRUE(writeTextFile(slot, "the previous state"));

  HostLaunch launch = hostLaunch(box, "core_host", "state_size 1000000\n");
  // 64 blocks of 512 or 1024 bytes, whichever the shell counts in.
  launch.args.insert(launch.args.begin(),
                     {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", launch.program});
  launch.program = "/bin/sh";
  HostResult r = runHost(launch, "STATE_SAVE " + slot + "\nQUIT\n", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> messages = stateMessages(r);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], errorText("save", slot, "write " + slot + ": File too large"));
  std::string after;
  EXPECT_TRUE(readTextFile(slot, &after));
  EXPECT_EQ(after, "the previous state");
  EXPECT_EQ(leftoverTempFiles(saves), std::vector<std::string>{});
  recordLines(box);
}

// On Windows a file held open without delete sharing cannot be replaced: the
// new state is written in full, then the replacing step fails.
TEST(CoreHostSaveState, SaveThatCannotReplaceTheFileKeepsIt) {
  if (pathSeparator() != '\\') GTEST_SKIP() << "POSIX replaces a file that is open";
  Sandbox box;
  const std::string saves = joinPath(box.dir.path, "saves dir");
  ASSERT_TRUE(makeDirectories(saves));
  const std::string slot = joinPath(saves, "slot.state");
  ASSERT_TRUE(writeTextFile(slot, "the previous state"));
  HostResult r;
  {
    std::ifstream held(fsPath(slot), std::ios::binary);
    ASSERT_TRUE(held.is_open());
    r = runHost(hostLaunch(box, "core_host", ""), "STATE_SAVE " + slot + "\nQUIT\n", kWaitMs);
  }
  expectCleanExit(r);
  std::vector<std::string> messages = stateMessages(r);
  ASSERT_EQ(messages.size(), 1u);
  expectSystemError(messages[0], "save", "close", slot);
  std::string after;
  EXPECT_TRUE(readTextFile(slot, &after));
  EXPECT_EQ(after, "the previous state");
  EXPECT_EQ(leftoverTempFiles(saves), std::vector<std::string>{});
  recordLines(box);
}

}  // namespace
