// The game's own saves through both hosts: the test core's save RAM and
// clock are loaded from <save dir>/<content name>.srm / .rtc at start, and
// written back at every orderly end and while running, only after a change,
// never leaving a half-written file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "e2e_support.h"
#include "host_rows.h"

namespace {

namespace fs = std::filesystem;

fs::path fsPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string hex(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += std::string{kHex[c >> 4], kHex[c & 15]};
  return out;
}

std::vector<std::string> saveMemoryErrors(const HostResult& r) {
  std::vector<std::string> out;
  for (const std::string& text : statusTexts(r.packets)) {
    if (statusState(text) == "save_memory_error") out.push_back(text);
  }
  return out;
}

// The file's bytes, or "(none)".
std::string fileText(const std::string& path) {
  std::string text;
  return readTextFile(path, &text) ? text : "(none)";
}

// The names in `dir`; none when it does not exist.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(fsPath(dir), ec)) {
    std::u8string name = e.path().filename().u8string();
    out.emplace_back(name.begin(), name.end());
  }
  return out;
}

// Names in `dir` other than the save files themselves (temporary files).
std::vector<std::string> strayFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const std::string& name : namesIn(dir)) {
    if (!endsWith(name, ".srm") && !endsWith(name, ".rtc")) out.push_back(name);
  }
  return out;
}

// `text` is the host's save_memory_error for `operation` on `path` with the
// system's text for a failed `verb` ("read", "close"): that text differs
// between systems, so only its start is known.
void expectSystemError(const HostRow& host, const std::string& text, const std::string& operation,
                       const std::string& verb, const std::string& path) {
  std::string shape = host.saveMemoryError(operation, path, "\x01");
  size_t hole = shape.find('\x01');
  std::string head = shape.substr(0, hole) + jsonQuote(verb + " " + path + ": ").substr(1);
  head.pop_back();  // the closing quote: the system's text follows
  std::string tail = shape.substr(hole + 1);
  ASSERT_TRUE(startsWith(text, head)) << text;
  ASSERT_TRUE(endsWith(text, tail)) << text;
  EXPECT_GT(text.size(), head.size() + tail.size()) << text;
}

class HostSaveMemory : public testing::TestWithParam<HostRow> {
 protected:
  const HostRow& host() const { return GetParam(); }
  // The content is "jeu é.exe": its saves are "jeu é.srm" and "jeu é.rtc".
  static std::string srmOf(const Sandbox& box) { return joinPath(box.save, "jeu é.srm"); }
  static std::string rtcOf(const Sandbox& box) { return joinPath(box.save, "jeu é.rtc"); }

  // Starts the host, lets the core run `frames` frames, then sends QUIT.
  HostResult runThenQuit(const HostLaunch& launch, const Sandbox& box, int frames) {
    std::string err;
    HostProcess* process = startHost(launch, &err);
    if (!process) {
      ADD_FAILURE() << err;
      return {};
    }
    std::string line = "retro_run " + std::to_string(frames) + " ";
    EXPECT_TRUE(waitFor([&] { return countPrefix(readLines(box.record), line) > 0; }));
    EXPECT_TRUE(sendInput(process, "QUIT\n", kWaitMs));
    return finishHost(process, kWaitMs);
  }
};

// A missing file leaves the memory as the core made it; a shorter file fills
// the start and a longer one is cut. No file is changed by loading.
TEST_P(HostSaveMemory, LoadsTheFilesAtStart) {
  struct Case {
    const char* srm;  // null: no file
    const char* rtc;
    std::string savedRam, clock;  // what the core finds in its first frame
  } cases[] = {
      {nullptr, nullptr, std::string(16, '\0'), std::string(8, '\0')},
      {"shorter", "longer than eight", "shorter" + std::string(9, '\0'), "longer t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.srm ? c.srm : "no files");
    Sandbox box;
    if (c.srm) {
      ASSERT_TRUE(makeDirectories(box.save));
      ASSERT_TRUE(writeTextFile(srmOf(box), c.srm));
      ASSERT_TRUE(writeTextFile(rtcOf(box), c.rtc));
    }
    HostResult r = runHost(hostLaunch(box, host().program,
                                      "save_ram 16\nrtc 8\n"
                                      "frame 1 memory save_ram record\nframe 1 memory rtc record\n"
                                      "frame 3 env SHUTDOWN null\n"),
                           "", kWaitMs);
    expectCleanExit(r);
    std::vector<std::string> lines = recordLines(box);
    EXPECT_EQ(countPrefix(lines, "memory save_ram size=16 bytes=" + hex(c.savedRam)), 1u);
    EXPECT_EQ(countPrefix(lines, "memory rtc size=8 bytes=" + hex(c.clock)), 1u);
    EXPECT_EQ(fileText(srmOf(box)), c.srm ? c.srm : "(none)");
    EXPECT_EQ(fileText(rtcOf(box)), c.rtc ? c.rtc : "(none)");
    EXPECT_EQ(saveMemoryErrors(r), std::vector<std::string>{});
  }
}

// Changed memory reaches its file whether the launcher or the core ends the run.
TEST_P(HostSaveMemory, WritesAtQuitAndAtTheCoresShutdown) {
  const char* script =
      "save_ram 16\nrtc 8\nframe 2 memory save_ram set 1 c0ffee\nframe 2 memory rtc fill 7\n";
  for (bool byCore : {false, true}) {
    SCOPED_TRACE(byCore ? "core shutdown" : "QUIT");
    Sandbox box;
    HostLaunch launch = hostLaunch(
        box, host().program, script + std::string(byCore ? "frame 4 env SHUTDOWN null\n" : ""));
    HostResult r = byCore ? runHost(launch, "", kWaitMs) : runThenQuit(launch, box, 3);
    expectCleanExit(r);
    EXPECT_EQ(fileText(srmOf(box)), std::string("\0\xC0\xFF\xEE", 4) + std::string(12, '\0'));
    EXPECT_EQ(fileText(rtcOf(box)), std::string(8, '\x07'));
    EXPECT_EQ(strayFiles(box.save), std::vector<std::string>{});
    EXPECT_EQ(saveMemoryErrors(r), std::vector<std::string>{});
    EXPECT_EQ(statusStates(r.packets).back(), "stopped");
    recordLines(box);
  }
}

// A game that counts its starts in its save RAM: three runs, three counts.
TEST_P(HostSaveMemory, KeepsTheGameAcrossRuns) {
  Sandbox box;
  for (int run = 1; run <= 3; ++run) {
    HostResult r = runHost(hostLaunch(box, host().program,
                                      "save_ram 8\nframe 1 memory save_ram inc 0\n"
                                      "frame 2 env SHUTDOWN null\n"),
                           "", kWaitMs);
    expectCleanExit(r);
    EXPECT_EQ(fileText(srmOf(box)), char(run) + std::string(7, '\0')) << "run " << run;
  }
  EXPECT_EQ(fileText(rtcOf(box)), "(none)");  // no clock, no file
}

// While running, a change is written within a few seconds; with no further
// change neither the next check nor the end writes again (a file replaced
// behind the host's back stays as it is).
TEST_P(HostSaveMemory, WritesWhileRunningOnlyAfterAChange) {
  Sandbox box;
  std::string err;
  HostProcess* process = startHost(
      hostLaunch(box, host().program, "save_ram 16\nframe 2 memory save_ram fill 0x5a\n"), &err);
  ASSERT_NE(process, nullptr) << err;
  const std::string srm = srmOf(box);
  EXPECT_TRUE(waitFor([&] { return fileText(srm) == std::string(16, 'Z'); }));
  ASSERT_TRUE(writeTextFile(srm, "marker"));
  // Each check asks the core for its memory: wait for the next one.
  auto checks = [&] { return countPrefix(readLines(box.record), "retro_get_memory_data id=0"); };
  size_t seen = checks();
  EXPECT_TRUE(waitFor([&] { return checks() > seen; }));
  EXPECT_TRUE(sendInput(process, "QUIT\n", kWaitMs));
  HostResult r = finishHost(process, kWaitMs);
  expectCleanExit(r);
  EXPECT_EQ(fileText(srm), "marker");
  EXPECT_EQ(saveMemoryErrors(r), std::vector<std::string>{});
  recordLines(box);
}

// A write that fails leaves the previous file whole and sends one message.
// POSIX: a file-size limit below the memory's size (the hosts ignore
// SIGXFSZ, so the write fails with EFBIG). Windows: the file is held open
// without delete sharing, so the finished copy cannot replace it.
TEST_P(HostSaveMemory, FailedWriteKeepsThePreviousFile) {
  Sandbox box;
  ASSERT_TRUE(makeDirectories(box.save));
  const std::string srm = srmOf(box);
  ASSERT_TRUE(writeTextFile(srm, "the previous save"));
  HostLaunch launch =
      hostLaunch(box, host().program, "save_ram 200000\nframe 2 memory save_ram fill 1\n");
  HostResult r;
  std::string expected;
  if (pathSeparator() == '/') {
    // 64 blocks of 512 or 1024 bytes, whichever the shell counts in.
    launch.args.insert(launch.args.begin(),
                       {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", launch.program});
    launch.program = "/bin/sh";
    r = runThenQuit(launch, box, 3);
    expected = host().saveMemoryError("save", srm, "write " + srm + ": File too large");
  } else {
    std::ifstream held(fsPath(srm), std::ios::binary);
    ASSERT_TRUE(held.is_open());
    r = runThenQuit(launch, box, 3);
  }
  expectCleanExit(r);
  std::vector<std::string> errors = saveMemoryErrors(r);
  ASSERT_EQ(errors.size(), 1u);
  if (!expected.empty()) {
    EXPECT_EQ(errors[0], expected);
  } else {
    expectSystemError(host(), errors[0], "save", "close", srm);
  }
  EXPECT_EQ(fileText(srm), "the previous save");
  EXPECT_EQ(strayFiles(box.save), std::vector<std::string>{});
  EXPECT_EQ(statusStates(r.packets).back(), "stopped");
  recordLines(box);
}

// A save file that cannot be read is reported, the game runs on, and the
// file is left alone at the end.
TEST_P(HostSaveMemory, UnreadableFileIsReportedAndLeftAlone) {
  Sandbox box;
  const std::string srm = srmOf(box);
  ASSERT_TRUE(makeDirectories(srm));  // a directory where the file should be
  HostResult r = runHost(hostLaunch(box, host().program,
                                    "save_ram 16\nframe 1 memory save_ram record\n"
                                    "frame 2 memory save_ram fill 1\nframe 4 env SHUTDOWN null\n"),
                         "", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> errors = saveMemoryErrors(r);
  ASSERT_EQ(errors.size(), 1u);
  // POSIX opens a directory and fails to read it; Windows fails to open it.
  expectSystemError(host(), errors[0], "load", pathSeparator() == '/' ? "read" : "open", srm);
  EXPECT_EQ(countPrefix(recordLines(box), "memory save_ram size=16 bytes=" + std::string(32, '0')),
            1u);
  EXPECT_EQ(countPrefix(recordLines(box), "retro_run 4 "), 1u);
  EXPECT_TRUE(fs::is_directory(fsPath(srm)));
}

// No content, or a core that gives no memory (null pointer, size 0): no file
// and no message.
TEST_P(HostSaveMemory, NothingToKeepMakesNoFile) {
  struct Case {
    const char* name;
    bool noContent;
    const char* memory;
  } cases[] = {
      {"no content", true, "save_ram 16\nrtc 8\n"},
      {"null pointer", false, "save_ram 16 null\nrtc 8 null\n"},
      {"size 0", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    HostLaunch launch = hostLaunch(box, host().program,
                                   c.memory + std::string("frame 1 memory save_ram fill 1\n"
                                                          "frame 1 memory rtc fill 1\n"
                                                          "frame 3 env SHUTDOWN null\n"));
    if (c.noContent) launch.args[1] = "";
    HostResult r = runHost(launch, "", kWaitMs);
    expectCleanExit(r);
    std::vector<std::string> lines = recordLines(box);
    EXPECT_EQ(countPrefix(lines, "retro_run 3 "), 1u);
    if (c.noContent) {
      EXPECT_EQ(countPrefix(lines, "retro_get_memory_"), 0u) << "no content: the core is not asked";
    }
    EXPECT_EQ(saveMemoryErrors(r), std::vector<std::string>{});
    EXPECT_EQ(namesIn(box.save), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostSaveMemory, testing::ValuesIn(hostRows()), hostRowName);

}  // namespace
