#include "saves/save_memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// A core's two memories, as the module sees them through the exports.
std::vector<uint8_t> gMemory[2];
bool gNullPointer[2];

void* coreData(unsigned id) {
  if (id > 1 || gNullPointer[id] || gMemory[id].empty()) return nullptr;
  return gMemory[id].data();
}
size_t coreSize(unsigned id) { return id > 1 ? 0 : gMemory[id].size(); }

struct Report {
  std::string operation, path, text;
};
std::vector<Report> gReports;

void report(const char* operation, const std::string& path, const std::string& text) {
  gReports.push_back({operation, path, text});
}

constexpr int64_t kSecond = 1000000000;

std::string toUtf8(const fs::path& p) {
  std::u8string text = p.u8string();
  return std::string(text.begin(), text.end());
}
fs::path fromUtf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class SaveMemoryFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    do {
      dir = fs::temp_directory_path() / ("kesto-saves-" + std::to_string(random()));
    } while (!fs::create_directory(dir));
    saveDir = toUtf8(dir / "saves");
    content = toUtf8(dir / "Zelda.gb");
    srm = toUtf8(dir / "saves" / "Zelda.srm");
    rtc = toUtf8(dir / "saves" / "Zelda.rtc");
    gMemory[0].assign(8, 0xEE);
    gMemory[1].assign(4, 0xEE);
    gNullPointer[0] = gNullPointer[1] = false;
    gReports.clear();
  }
  void TearDown() override {
    std::error_code ignored;  // a leftover directory fails no case
    fs::remove_all(dir, ignored);
  }

  void put(const std::string& path, const std::string& text) {
    fs::create_directories(fromUtf8(path).parent_path());
    ASSERT_TRUE(replaceFile(path, text.data(), text.size(), nullptr));
  }
  // The file's bytes, or "(none)".
  std::string read(const std::string& path) {
    std::vector<uint8_t> data;
    std::string err;
    return readWholeFile(path, &data, &err) ? bytes(data) : "(none)";
  }
  void open(SaveMemory* s) { openSaveMemory(s, coreData, coreSize, saveDir, content, report, 0); }
  // Checks at every later moment until the writer is done with save RAM.
  void checkUntilWritten(SaveMemory* s, int64_t* now) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      *now += kSaveMemoryCheckNanos;
      checkSaveMemory(s, *now);
      if (!s->regions[0].writing) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
    FAIL() << "the writer never finished";
  }

  fs::path dir;
  std::string saveDir, content, srm, rtc;
};

// A shorter file fills the start, a longer one is cut, a missing one leaves
// the memory as the core made it; loading never changes a file.
TEST_F(SaveMemoryFiles, LoadCopiesFilesInWithoutChangingThem) {
  struct Case {
    const char* srm;  // null: no file
    std::string memoryAfter;
  } cases[] = {
      {nullptr, std::string(8, '\xEE')}, {"abc", "abc" + std::string(5, '\xEE')},
      {"12345678", "12345678"},          {"1234567890", "12345678"},
      {"", std::string(8, '\xEE')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.srm ? c.srm : "(none)");
    gMemory[0].assign(8, 0xEE);
    gMemory[1].assign(4, 0xEE);
    std::error_code ignored;
    fs::remove(fromUtf8(srm), ignored);
    if (c.srm) put(srm, c.srm);
    put(rtc, "clock and more");
    {
      SaveMemory s;
      open(&s);
      EXPECT_EQ(bytes(gMemory[0]), c.memoryAfter);
      EXPECT_EQ(bytes(gMemory[1]), "cloc");
      closeSaveMemory(&s);  // nothing changed: nothing written
    }
    EXPECT_EQ(read(srm), c.srm ? c.srm : "(none)");
    EXPECT_EQ(read(rtc), "clock and more");
    EXPECT_TRUE(gReports.empty());
  }
}

// Without a content path, a save directory, the exports or the memory
// itself there is nothing to keep: no file appears and nothing is said.
TEST_F(SaveMemoryFiles, NothingToKeepWritesNothing) {
  struct Case {
    const char* name;
    bool noContent, noSaveDir, noExports, nullPointer, sizeZero;
  } cases[] = {
      {"no content", true, false, false, false, false},
      {"no save directory", false, true, false, false, false},
      {"no memory exports", false, false, true, false, false},
      {"null pointer", false, false, false, true, false},
      {"size 0", false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMemory[0].assign(c.sizeZero ? 0 : 8, 0);
    gMemory[1].assign(c.sizeZero ? 0 : 4, 0);
    gNullPointer[0] = gNullPointer[1] = c.nullPointer;
    {
      SaveMemory s;
      openSaveMemory(&s, c.noExports ? nullptr : coreData, c.noExports ? nullptr : coreSize,
                     c.noSaveDir ? "" : saveDir, c.noContent ? "" : content, report, 0);
      for (uint8_t& b : gMemory[0]) b = 0x42;
      checkSaveMemory(&s, 10 * kSecond);
      closeSaveMemory(&s);
    }
    EXPECT_FALSE(fs::exists(dir / "saves"));
    EXPECT_TRUE(gReports.empty());
  }
}

// A file that is there but cannot be read is reported once and never
// replaced during the run.
TEST_F(SaveMemoryFiles, UnreadableFileIsReportedAndLeftAlone) {
  fs::create_directories(fromUtf8(srm));  // a directory where the file should be
  SaveMemory s;
  open(&s);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0].operation, "load");
  EXPECT_EQ(gReports[0].path, srm);
  EXPECT_NE(gReports[0].text.find(srm + ": "), std::string::npos) << gReports[0].text;
  EXPECT_EQ(bytes(gMemory[0]), std::string(8, '\xEE'));
  gMemory[0].assign(8, 0x11);
  gMemory[1].assign(4, 0x22);
  checkSaveMemory(&s, kSaveMemoryCheckNanos);
  closeSaveMemory(&s);
  EXPECT_EQ(gReports.size(), 1u);
  EXPECT_TRUE(fs::is_directory(fromUtf8(srm)));
  EXPECT_EQ(read(rtc), std::string(4, '\x22'));  // the clock's file is kept all the same
}

// While running, a memory is written only when it differs from its file, at
// most once per check period, and not again until it changes.
TEST_F(SaveMemoryFiles, WritesWhileRunningOnlyAfterAChange) {
  put(srm, "12345678");
  SaveMemory s;
  open(&s);
  int64_t now = 0;
  gMemory[0][0] = 'X';
  checkSaveMemory(&s, kSaveMemoryCheckNanos - 1);  // not due yet
  EXPECT_FALSE(s.regions[0].writing);
  EXPECT_EQ(read(srm), "12345678");
  checkUntilWritten(&s, &now);
  EXPECT_EQ(read(srm), "X2345678");
  EXPECT_EQ(read(rtc), "(none)");  // the clock never changed

  // Unchanged since the write: a file changed behind our back stays as it is.
  put(srm, "marker");
  checkSaveMemory(&s, now += kSaveMemoryCheckNanos);
  EXPECT_FALSE(s.regions[0].writing);
  EXPECT_EQ(read(srm), "marker");

  gMemory[0][1] = 'Y';
  checkUntilWritten(&s, &now);
  EXPECT_EQ(read(srm), "XY345678");
  gMemory[0][2] = 'Z';
  closeSaveMemory(&s);
  EXPECT_EQ(read(srm), "XYZ45678");
  EXPECT_TRUE(gReports.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "saves"), fs::directory_iterator()), 1)
      << "a temporary file was left behind";
}

// A failed write is reported once, keeps the previous file, is not retried
// while the memory stays the same, and is tried once more at the end.
TEST_F(SaveMemoryFiles, FailedWriteIsReportedOnceAndRetriedAtTheEnd) {
  put(srm, "previous");
  SaveMemory s;
  open(&s);
  int64_t now = 0;
  gMemory[0].assign(8, 'n');
  // The rename over a directory fails after the whole file was written.
  fs::remove(fromUtf8(srm));
  fs::create_directories(fromUtf8(srm) / "in the way");
  checkUntilWritten(&s, &now);
  checkSaveMemory(&s, now += kSaveMemoryCheckNanos);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0].operation, "save");
  EXPECT_EQ(gReports[0].path, srm);
  EXPECT_EQ(gReports[0].text.rfind("close " + srm + ": ", 0), 0u) << gReports[0].text;
  EXPECT_TRUE(fs::exists(fromUtf8(srm) / "in the way"));
  EXPECT_FALSE(s.regions[0].writing);  // the same bytes are not tried again

  fs::remove_all(fromUtf8(srm));
  closeSaveMemory(&s);
  EXPECT_EQ(read(srm), "nnnnnnnn");
  EXPECT_EQ(gReports.size(), 1u);
}

// A save directory that does not exist yet is made for the first write.
TEST_F(SaveMemoryFiles, MakesTheSaveDirectoryWhenItWrites) {
  saveDir = toUtf8(dir / "new" / "saves");
  srm = toUtf8(dir / "new" / "saves" / "Zelda.srm");
  SaveMemory s;
  open(&s);
  EXPECT_FALSE(fs::exists(dir / "new"));
  gMemory[0].assign(8, 'w');
  closeSaveMemory(&s);
  EXPECT_EQ(read(srm), "wwwwwwww");
  EXPECT_TRUE(gReports.empty());
}

}  // namespace
