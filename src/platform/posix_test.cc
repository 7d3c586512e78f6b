// POSIX-only cases, and the POSIX pieces the shared cases need.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

namespace platform_test {

extern const char* const kSystemLibrary = "libc.so.6";
extern const char* const kSystemSymbol = "strlen";

bool makePipe(FileHandle* readEnd, FileHandle* writeEnd) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  *readEnd = {fds[0]};
  *writeEnd = {fds[1]};
  return true;
}

FileHandle openForReading(const std::string& path) {
  return {open(path.c_str(), O_RDONLY | O_CLOEXEC)};
}

void closeHandle(FileHandle h) { close(static_cast<int>(h.value)); }

// Shared with platform_test.cc.
std::string newTempDir();
void removeTree(const std::string& path);

namespace {

// Runs `body` in a forked child and returns its exit status (-1 if it did not
// exit normally). For cases that change process-wide limits or streams.
int runInChild(const std::function<int()>& body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(int fd) {
  std::string out;
  char buffer[4096];
  long long n;
  while ((n = readSome({fd}, buffer, sizeof buffer)) > 0) {
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

class PosixFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir = newTempDir(); }
  void TearDown() override { removeTree(dir); }
  std::string dir;
};

}  // namespace

TEST(PosixProcess, CommandLineArgsTakesArgvAsItIs) {
  // Bytes that are not UTF-8 pass through; there is no UTF-16 to go wrong.
  char a0[] = "host", a1[] = "", a2[] = "caf\xc3\xa9 dir", a3[] = "\xff\xfe";
  char* argv[] = {a0, a1, a2, a3, nullptr};
  std::vector<std::string> args = {"stale"};
  std::vector<bool> bad = {true};
  ASSERT_TRUE(commandLineArgs(4, argv, &args, &bad));
  EXPECT_EQ(args, (std::vector<std::string>{"host", "", "caf\xc3\xa9 dir", "\xff\xfe"}));
  EXPECT_EQ(bad, std::vector<bool>(4, false));
  // A caller that has no use for the marks passes none.
  args.clear();
  ASSERT_TRUE(commandLineArgs(2, argv, &args, nullptr));
  EXPECT_EQ(args, (std::vector<std::string>{"host", ""}));
}

TEST(PosixProcess, WriteToAClosedPipeFailsInsteadOfKillingTheProcess) {
  initProcess();
  FileHandle readEnd, writeEnd;
  ASSERT_TRUE(makePipe(&readEnd, &writeEnd));
  closeHandle(readEnd);
  EXPECT_FALSE(writeAll(writeEnd, "x", 1));
  closeHandle(writeEnd);
}

TEST(PosixProcess, LowerThreadPriorityLeavesTheOtherThreadsAlone) {
  // The inspector's PNG encoders call it; its reader thread must keep its
  // priority, or the host it reads would wait for it.
  int before = sched_getscheduler(0);
  int lowered = before;
  bool ok = false;
  std::thread background([&] {
    ok = lowerThreadPriority();
    lowered = sched_getscheduler(0);
  });
  background.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(lowered, SCHED_IDLE);
  EXPECT_EQ(sched_getscheduler(0), before);
  EXPECT_NE(before, SCHED_IDLE);
}

TEST(PosixStreams, DetachedStdoutCarriesOnlyThePackets) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int status = runInChild([&] {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    FileHandle packets = detachStdout();
    // What a core might do: stdio, the raw descriptor, a fresh stdio stream.
    printf("printf noise\n");
    fflush(stdout);
    const char raw[] = "write noise\n";
    if (write(STDOUT_FILENO, raw, sizeof raw - 1) < 0) return 3;
    if (FILE* again = fdopen(dup(STDOUT_FILENO), "w")) {
      fputs("fdopen noise\n", again);
      fclose(again);
    }
    // The private copy must not reach programs the core starts.
    if (!(fcntl(static_cast<int>(packets.value), F_GETFD) & FD_CLOEXEC)) return 2;
    return writeAll(packets, "KSTO", 4) ? 0 : 1;
  });
  close(fds[1]);
  EXPECT_EQ(readAll(fds[0]), "KSTO");
  close(fds[0]);
  EXPECT_EQ(status, 0);
}

TEST(PosixStreams, BytesWaitingOnASocketSeesDataAndTheEnd) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  FileHandle mine = {pair[0]};
  EXPECT_EQ(bytesWaiting(mine), 0);
  ASSERT_TRUE(writeAll({pair[1]}, "M 1 2\n", 6));
  EXPECT_EQ(bytesWaiting(mine), 6);
  close(pair[1]);
  EXPECT_EQ(bytesWaiting(mine), 6);
  char buffer[8];
  ASSERT_EQ(readSome(mine, buffer, sizeof buffer), 6);
  // The peer is gone and nothing is left: readable only as end of stream.
  EXPECT_EQ(bytesWaiting(mine), -1);
  close(pair[0]);
}

TEST(PosixStreams, GrowPipeBufferTakesOnPipesOnly) {
  FileHandle readEnd, writeEnd;
  ASSERT_TRUE(makePipe(&readEnd, &writeEnd));
  ASSERT_TRUE(growPipeBuffer(writeEnd, 256 * 1024));
  EXPECT_GE(fcntl(static_cast<int>(writeEnd.value), F_GETPIPE_SZ), 256 * 1024);
  EXPECT_FALSE(growPipeBuffer(FileHandle{}, 4096));
  closeHandle(readEnd);
  closeHandle(writeEnd);
}

TEST_F(PosixFiles, GrowPipeBufferRefusesARegularFile) {
  std::string path = dir + "/plain";
  ASSERT_TRUE(replaceFile(path, "x", 1, nullptr));
  FileHandle file = openForReading(path);
  EXPECT_FALSE(growPipeBuffer(file, 256 * 1024));
  closeHandle(file);
}

TEST_F(PosixFiles, ReplaceFileKeepsTheOldFileWhenAWriteFails) {
  std::string path = dir + "/slot.state";
  ASSERT_TRUE(replaceFile(path, "old", 3, nullptr));
  int status = runInChild([&] {
    // A file size limit makes write() fail with EFBIG instead of a signal.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    std::vector<uint8_t> big(64 * 1024, 'n');
    std::string err;
    if (replaceFile(path, big.data(), big.size(), &err)) return 11;
    std::string expected = "write " + path + ": " + strerror(EFBIG);
    if (err != expected) {
      fprintf(stderr, "got [%s], expected [%s]\n", err.c_str(), expected.c_str());
      return 12;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
  std::vector<uint8_t> data;
  ASSERT_TRUE(readWholeFile(path, &data, nullptr));
  EXPECT_EQ(std::string(data.begin(), data.end()), "old");
  // The temporary file was removed.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(PosixFiles, ReplaceFileMakesNewFilesWithMode0644) {
  mode_t previous = umask(022);
  std::string path = dir + "/new.state";
  EXPECT_TRUE(replaceFile(path, "x", 1, nullptr));
  umask(previous);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(PosixFiles, ReadWholeFileErrorsCarryTheSystemText) {
  struct Case {
    std::string path;
    std::string expected;
  };
  std::string sub = dir + "/sub";
  ASSERT_TRUE(createDirectories(sub, nullptr));
  const Case cases[] = {
      // Opening works on a directory; reading it does not.
      {sub, "read " + sub + ": " + strerror(EISDIR)},
      {dir + "/none", "open " + dir + "/none: " + strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data;
    std::string err;
    EXPECT_FALSE(readWholeFile(c.path, &data, &err));
    EXPECT_EQ(err, c.expected);
  }
}

TEST_F(PosixFiles, ReadWholeFileReadsFilesWithoutASize) {
  // /proc files report size 0 but have content.
  std::vector<uint8_t> data;
  std::string err;
  ASSERT_TRUE(readWholeFile("/proc/self/status", &data, &err)) << err;
  std::string text(data.begin(), data.end());
  EXPECT_NE(text.find("Pid:"), std::string::npos);
}

TEST_F(PosixFiles, ReadWholeFileOutOfMemoryIsAReadFailure) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer aborts on a failed allocation";
#else
  // A sparse file far larger than the child may map.
  std::string path = dir + "/huge.state";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  if (ftruncate(fd, 16LL << 30) != 0) {
    close(fd);
    GTEST_SKIP() << "no sparse files here";
  }
  close(fd);
  int status = runInChild([&] {
    rlimit limit = {1LL << 30, 1LL << 30};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 10;
    std::vector<uint8_t> data;
    std::string err;
    if (readWholeFile(path, &data, &err)) return 11;
    std::string expected = "read " + path + ": " + strerror(ENOMEM);
    if (err != expected) {
      fprintf(stderr, "got [%s], expected [%s]\n", err.c_str(), expected.c_str());
      return 12;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
#endif
}

TEST_F(PosixFiles, ReplaceFileTakesABareNameInTheWorkingDirectory) {
  // No directory in the path: the working directory is the one flushed after
  // the rename. Restored afterwards.
  int cwd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(cwd, 0);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::string err;
  bool first = replaceFile("bare.srm", "old", 3, &err);
  bool second = first && replaceFile("bare.srm", "new!", 4, &err);
  EXPECT_EQ(fchdir(cwd), 0);
  close(cwd);
  EXPECT_TRUE(first && second) << err;
  std::vector<uint8_t> back;
  ASSERT_TRUE(readWholeFile(dir + "/bare.srm", &back, &err)) << err;
  EXPECT_EQ(std::string(back.begin(), back.end()), "new!");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(PosixFiles, CreateDirectoriesTakesAbsoluteAndRelativePaths) {
  std::string err;
  ASSERT_TRUE(createDirectories("/", &err)) << err;
  std::string absolute = dir + "/x/y";
  ASSERT_TRUE(createDirectories(absolute, &err)) << err;
  struct stat st;
  ASSERT_EQ(stat(absolute.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  // Relative to the working directory, restored afterwards.
  int cwd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(cwd, 0);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  bool made = createDirectories("rel/one", &err);
  EXPECT_EQ(fchdir(cwd), 0);
  close(cwd);
  EXPECT_TRUE(made) << err;
  EXPECT_EQ(stat((dir + "/rel/one").c_str(), &st), 0);
  std::string empty;
  EXPECT_FALSE(createDirectories("", &empty));
  EXPECT_FALSE(empty.empty());
}

}  // namespace platform_test
