// Cases every platform implementation must pass, run through platform.h alone.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <thread>

namespace platform_test {

// Defined per system in posix_test.cc and win32_test.cc.
extern const char* const kSystemLibrary;  // a shared library every installation has
extern const char* const kSystemSymbol;   // a function it exports
bool makePipe(FileHandle* readEnd, FileHandle* writeEnd);
FileHandle openForReading(const std::string& path);
void closeHandle(FileHandle h);

std::filesystem::path fromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string toUtf8(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A new empty directory under the system's temporary directory.
std::string newTempDir() {
  std::random_device random;
  for (;;) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kesto-platform-" + std::to_string(random()));
    if (std::filesystem::create_directory(dir)) return toUtf8(dir);
  }
}

void removeTree(const std::string& path) {
  std::error_code ignored;  // a leftover temporary directory fails no case
  std::filesystem::remove_all(fromUtf8(path), ignored);
}

// Names in `dir`, sorted.
std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fromUtf8(dir))) {
    names.push_back(toUtf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Checks that `err` is `prefix` followed by a non-empty system text with no
// line break or blank at its end.
void expectSystemText(const std::string& err, const std::string& prefix) {
  ASSERT_EQ(err.substr(0, prefix.size()), prefix) << err;
  std::string text = err.substr(prefix.size());
  ASSERT_FALSE(text.empty());
  char last = text.back();
  EXPECT_TRUE(last != '\n' && last != '\r' && last != ' ') << "[" << text << "]";
}

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir = newTempDir(); }
  void TearDown() override { removeTree(dir); }
  std::string at(const std::string& name) const { return dir + "/" + name; }
  std::string dir;
};

// ---- Shared libraries ---------------------------------------------------------------

TEST_F(PlatformFiles, LoadFailureNamesThePathAsGiven) {
  // A missing file, and a file that exists but is no library.
  std::string notLibrary = at("notes.txt");
  const char text[] = "not a library\n";
  ASSERT_TRUE(replaceFile(notLibrary, text, sizeof text - 1, nullptr));
  for (const std::string& path : {at("missing-core.bin"), notLibrary}) {
    SCOPED_TRACE(path);
    Library lib;
    std::string err;
    EXPECT_FALSE(loadLibrary(path, &lib, &err));
    EXPECT_EQ(lib.handle, nullptr);
    expectSystemText(err, "Failed to load " + path + ": ");
  }
}

TEST(PlatformLibrary, FindsExportsAndNamesAMissingOne) {
  Library lib;
  std::string err;
  ASSERT_TRUE(loadLibrary(kSystemLibrary, &lib, &err)) << err;
  EXPECT_EQ(lib.path, kSystemLibrary);
  EXPECT_NE(findSymbol(lib, kSystemSymbol, &err), nullptr) << err;

  EXPECT_EQ(findSymbol(lib, "kesto_no_such_procedure", &err), nullptr);
  expectSystemText(err, std::string("Failed to find kesto_no_such_procedure procedure in ") +
                            kSystemLibrary + ": ");

  freeLibrary(&lib);
  EXPECT_EQ(lib.handle, nullptr);
}

// ---- Files ---------------------------------------------------------------------------

TEST_F(PlatformFiles, CreateDirectoriesMakesParentsAndAcceptsExisting) {
  std::string err;
  std::string nested = at("a/b/c");
  ASSERT_TRUE(createDirectories(nested, &err)) << err;
  EXPECT_TRUE(std::filesystem::is_directory(fromUtf8(nested)));
  // Already there, also written with a trailing and a doubled separator.
  EXPECT_TRUE(createDirectories(nested, &err)) << err;
  EXPECT_TRUE(createDirectories(at("a//b/c/"), &err)) << err;
  // A sibling branch under an existing parent.
  EXPECT_TRUE(createDirectories(at("a/d/e"), &err)) << err;
  EXPECT_TRUE(std::filesystem::is_directory(fromUtf8(at("a/d/e"))));
}

TEST_F(PlatformFiles, CreateDirectoriesFailsUnderAFile) {
  ASSERT_TRUE(replaceFile(at("file"), "x", 1, nullptr));
  // The error names the first path that cannot be made.
  std::string err;
  EXPECT_FALSE(createDirectories(at("file/sub/dir"), &err));
  expectSystemText(err, "mkdir " + at("file/sub") + ": ");
  EXPECT_FALSE(createDirectories(at("file"), &err));
  expectSystemText(err, "mkdir " + at("file") + ": ");
}

TEST_F(PlatformFiles, ReadWholeFileOfAMissingFileIsAnOpenFailure) {
  std::vector<uint8_t> data = {1, 2, 3};
  std::string err;
  EXPECT_FALSE(readWholeFile(at("absent.state"), &data, &err));
  expectSystemText(err, "open " + at("absent.state") + ": ");
}

TEST_F(PlatformFiles, ExistsOnDiskTellsMissingFromPresent) {
  ASSERT_TRUE(replaceFile(at("file"), "x", 1, nullptr));
  std::string err;
  ASSERT_TRUE(createDirectories(at("dir"), &err)) << err;
  EXPECT_TRUE(existsOnDisk(at("file")));
  EXPECT_TRUE(existsOnDisk(at("dir")));
  EXPECT_FALSE(existsOnDisk(at("absent")));
  EXPECT_FALSE(existsOnDisk(at("absent/deeper")));
  EXPECT_FALSE(existsOnDisk(at("file/under a file")));
}

TEST_F(PlatformFiles, IsRegularFileOnlyForFiles) {
  ASSERT_TRUE(replaceFile(at("disc é.img"), "x", 1, nullptr));
  std::string err;
  ASSERT_TRUE(createDirectories(at("dir"), &err)) << err;
  EXPECT_TRUE(isRegularFile(at("disc é.img")));
  EXPECT_FALSE(isRegularFile(at("dir")));
  EXPECT_FALSE(isRegularFile(at("absent")));
  EXPECT_FALSE(isRegularFile(at("disc é.img/under a file")));
}

TEST_F(PlatformFiles, AbsolutePathLeadsToTheSameFile) {
  ASSERT_TRUE(replaceFile(at("disc é.img"), "x", 1, nullptr));
  std::string same;
  ASSERT_TRUE(absolutePath(at("disc é.img"), &same));
  EXPECT_TRUE(isRegularFile(same)) << same;
  std::string again;
  ASSERT_TRUE(absolutePath(same, &again));
  EXPECT_EQ(again, same);
  // A relative name is taken from the current directory, as the file
  // functions take it.
  const std::string name = "relative é.img";
  std::string full;
  ASSERT_TRUE(absolutePath(name, &full));
  ASSERT_GT(full.size(), name.size() + 1) << full;
  EXPECT_EQ(full.substr(full.size() - name.size()), name);
  ASSERT_TRUE(absolutePath(full, &again));
  EXPECT_EQ(again, full);
}

TEST_F(PlatformFiles, ReplaceFileRoundTrips) {
  // Binary bytes (line ends, NULs) over several read chunks, then a shorter
  // replacement, then an empty one: each read gives back exactly what was written.
  std::vector<uint8_t> big(3 * 1024 * 1024 + 17);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 251);
  big[0] = '\r';
  big[1] = '\n';
  big[2] = 0;
  const std::vector<std::vector<uint8_t>> contents = {big, {'\n', '\r', 0, 26, 255}, {}};
  std::string path = at("slot1.state");
  for (const auto& content : contents) {
    SCOPED_TRACE(content.size());
    std::string err;
    ASSERT_TRUE(replaceFile(path, content.data(), content.size(), &err)) << err;
    std::vector<uint8_t> back = {9};
    ASSERT_TRUE(readWholeFile(path, &back, &err)) << err;
    EXPECT_TRUE(back == content);
    // No temporary file stays behind.
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"slot1.state"});
  }
}

TEST_F(PlatformFiles, ReplaceFileTakesNamesAtTheSystemsLimit) {
  // 255 bytes on POSIX, 255 UTF-16 units on Windows: the temporary file beside
  // the target must not need a longer name than the target itself.
  std::string accented;
  for (int i = 0; i < 127; ++i) accented += "\xc3\xa9";
  const std::string names[] = {std::string(255, 'n'), accented + "x"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    std::string err;
    ASSERT_TRUE(replaceFile(at(name), "abc", 3, &err)) << err;
    ASSERT_TRUE(replaceFile(at(name), "defg", 4, &err)) << err;  // over an existing one
    std::vector<uint8_t> back;
    ASSERT_TRUE(readWholeFile(at(name), &back, &err)) << err;
    EXPECT_EQ(std::string(back.begin(), back.end()), "defg");
    EXPECT_EQ(listDir(dir), std::vector<std::string>{name});
    removeTree(at(name));
  }
}

TEST_F(PlatformFiles, ReplaceFileIntoAMissingDirectoryIsAnOpenFailure) {
  std::string path = at("no-such-dir/slot.state");
  std::string err;
  EXPECT_FALSE(replaceFile(path, "abc", 3, &err));
  expectSystemText(err, "open " + path + ": ");
  EXPECT_TRUE(listDir(dir).empty());
}

TEST_F(PlatformFiles, FailedReplaceLeavesTheTargetAndNoTemporaryFile) {
  // A directory with something in it cannot be renamed over.
  std::string target = at("target");
  std::string err;
  ASSERT_TRUE(createDirectories(target + "/inside", &err)) << err;
  EXPECT_FALSE(replaceFile(target, "abc", 3, &err));
  expectSystemText(err, "close " + target + ": ");
  EXPECT_TRUE(std::filesystem::is_directory(fromUtf8(target + "/inside")));
  EXPECT_EQ(listDir(dir), std::vector<std::string>{"target"});
}

// ---- Pipes ----------------------------------------------------------------------------

TEST(PlatformPipe, WriteAllAndReadSomeCarryEveryByteToTheEnd) {
  FileHandle readEnd, writeEnd;
  ASSERT_TRUE(makePipe(&readEnd, &writeEnd));
  // Far more than a pipe holds, so writes block and complete in parts.
  std::vector<uint8_t> sent(3 * 1024 * 1024 + 5);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i % 253);
  bool wrote = false;
  std::thread writer([&] {
    wrote = writeAll(writeEnd, sent.data(), sent.size());
    closeHandle(writeEnd);
  });
  std::vector<uint8_t> received;
  uint8_t buffer[50000];
  long long n;
  while ((n = readSome(readEnd, buffer, sizeof buffer)) > 0) {
    received.insert(received.end(), buffer, buffer + n);
  }
  writer.join();
  EXPECT_EQ(n, 0);  // the end of the stream, not an error
  EXPECT_TRUE(wrote);
  EXPECT_TRUE(received == sent);
  closeHandle(readEnd);
}

TEST(PlatformPipe, BytesWaitingCountsWithoutTakingAndSeesTheEnd) {
  FileHandle readEnd, writeEnd;
  ASSERT_TRUE(makePipe(&readEnd, &writeEnd));
  // Empty, writer still open: nothing yet.
  EXPECT_EQ(bytesWaiting(readEnd), 0);
  EXPECT_EQ(bytesWaiting(readEnd), 0);
  ASSERT_TRUE(writeAll(writeEnd, "QUIT\n", 5));
  EXPECT_EQ(bytesWaiting(readEnd), 5);
  EXPECT_EQ(bytesWaiting(readEnd), 5);  // peeking takes nothing
  char buffer[8];
  ASSERT_EQ(readSome(readEnd, buffer, 2), 2);
  EXPECT_EQ(bytesWaiting(readEnd), 3);
  // Writer closed with bytes left: they still count.
  closeHandle(writeEnd);
  EXPECT_EQ(bytesWaiting(readEnd), 3);
  ASSERT_EQ(readSome(readEnd, buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "IT\n");
  // Writer closed and nothing left.
  EXPECT_EQ(bytesWaiting(readEnd), -1);
  closeHandle(readEnd);
}

TEST_F(PlatformFiles, WriteStreamTellsABrokenPipeFromOtherFailures) {
  initProcess();  // POSIX: a write to a closed pipe must fail, not kill us
  FileHandle readEnd, writeEnd;
  ASSERT_TRUE(makePipe(&readEnd, &writeEnd));
  EXPECT_EQ(writeStream(writeEnd, "KSTO", 4), WriteResult::kWritten);
  closeHandle(readEnd);
  EXPECT_EQ(writeStream(writeEnd, "KSTO", 4), WriteResult::kBrokenPipe);
  EXPECT_FALSE(writeAll(writeEnd, "KSTO", 4));
  closeHandle(writeEnd);

  // Any other failure: here a handle that is open for reading only.
  ASSERT_TRUE(replaceFile(at("plain"), "12345", 5, nullptr));
  FileHandle file = openForReading(at("plain"));
  ASSERT_TRUE(file.valid());
  EXPECT_EQ(writeStream(file, "x", 1), WriteResult::kFailed);
  closeHandle(file);
}

TEST_F(PlatformFiles, BytesWaitingRefusesARegularFile) {
  ASSERT_TRUE(replaceFile(at("plain"), "12345", 5, nullptr));
  FileHandle file = openForReading(at("plain"));
  ASSERT_TRUE(file.valid());
  EXPECT_EQ(bytesWaiting(file), -1);
  closeHandle(file);
}

TEST(PlatformPipe, ReadWithoutWaitingTakesWhatWaitsAndSeesTheEnd) {
  FileHandle readEnd, writeEnd;
  ASSERT_TRUE(makePipe(&readEnd, &writeEnd));
  char buffer[8];
  EXPECT_EQ(readWithoutWaiting(readEnd, buffer, sizeof buffer), 0);  // writer open, nothing yet
  ASSERT_TRUE(writeAll(writeEnd, "QUIT\nRESET\n", 11));
  ASSERT_EQ(readWithoutWaiting(readEnd, buffer, sizeof buffer), 8);
  EXPECT_EQ(std::string(buffer, 8), "QUIT\nRES");
  ASSERT_EQ(readWithoutWaiting(readEnd, buffer, sizeof buffer), 3);
  EXPECT_EQ(readWithoutWaiting(readEnd, buffer, sizeof buffer), 0);
  closeHandle(writeEnd);
  EXPECT_EQ(readWithoutWaiting(readEnd, buffer, sizeof buffer), -1);
  closeHandle(readEnd);
}

TEST_F(PlatformFiles, ReadWithoutWaitingReadsAFileToItsEnd) {
  ASSERT_TRUE(replaceFile(at("commands"), "QUIT\n", 5, nullptr));
  FileHandle file = openForReading(at("commands"));
  ASSERT_TRUE(file.valid());
  char buffer[4];
  ASSERT_EQ(readWithoutWaiting(file, buffer, sizeof buffer), 4);
  ASSERT_EQ(readWithoutWaiting(file, buffer, sizeof buffer), 1);
  EXPECT_EQ(buffer[0], '\n');
  EXPECT_EQ(readWithoutWaiting(file, buffer, sizeof buffer), -1);
  closeHandle(file);
}

// ---- Time -----------------------------------------------------------------------------

TEST(PlatformTime, MonotonicClockNeverGoesBack) {
  int64_t previous = monotonicNanos();
  for (int i = 0; i < 100000; ++i) {
    int64_t now = monotonicNanos();
    ASSERT_GE(now, previous);
    previous = now;
  }
  // It follows real time: a 20 ms sleep moves it by at least that much.
  int64_t before = monotonicNanos();
  sleepMillis(20);
  EXPECT_GE(monotonicNanos() - before, 20000000);
}

TEST(PlatformTime, SleepUntilNeverWakesEarly) {
  // How late it wakes is the pacing benchmark's to measure: on a busy machine
  // any bound on lateness would fail for reasons of the machine, not the code.
  const int64_t kStep = 5000000;  // 5 ms, a frame's order of magnitude
  int64_t deadline = monotonicNanos();
  for (int i = 0; i < 20; ++i) {
    deadline += kStep;
    sleepUntil(deadline);
    int64_t woke = monotonicNanos();
    ASSERT_GE(woke, deadline);
    deadline = woke;  // a late wake-up must not shorten the next sleep
  }
}

TEST(PlatformTime, SleepUntilAPastDeadlineReturns) {
  // Would hang if a past deadline were taken as a long wait.
  int64_t now = monotonicNanos();
  sleepUntil(now - 1000000000);
  sleepUntil(now);
  sleepMillis(0);
  EXPECT_LT(monotonicNanos() - now, 1000000000);
}

}  // namespace platform_test
