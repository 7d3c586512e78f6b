// Disc changes through core_host: the disc-control interfaces a core hands
// over, the DISCS and DISC_* commands, the "discs" report after each change,
// and the "refused" answer that leaves the drive as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "e2e_support.h"

namespace {

// The file name, which the test core gives as an image's label.
std::string labelOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A "discs" report; path and label only when `path` is given.
std::string discsText(int count, int index, bool ejected, const std::string& path = "") {
  std::string text = "{\"count\":" + std::to_string(count) +
                     ",\"ejected\":" + (ejected ? "true" : "false") +
                     ",\"index\":" + std::to_string(index);
  if (!path.empty())
    text += ",\"label\":" + jsonQuote(labelOf(path)) + ",\"path\":" + jsonQuote(path);
  return text + ",\"state\":\"discs\"}";
}

std::string refusedText(const std::string& command, const std::string& message) {
  return "{\"command\":\"" + command + "\",\"message\":" + jsonQuote(message) +
         ",\"state\":\"refused\"}";
}

// The answers to disc commands, in order.
std::vector<std::string> discMessages(const HostResult& r) {
  std::vector<std::string> out;
  for (const std::string& text : statusTexts(r.packets)) {
    const std::string state = statusState(text);
    if (state == "discs" || state == "refused") out.push_back(text);
  }
  return out;
}

// The calls that may change the test core's drive, in order.
std::vector<std::string> driveChanges(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (startsWith(line, "disc set_") || startsWith(line, "disc add_") ||
        startsWith(line, "disc replace_"))
      out.push_back(line);
  }
  return out;
}

// Runs core_host on `script`, writes `input` once it runs, then QUIT.
HostResult runWithInput(const Sandbox& box, const std::string& script, const std::string& input) {
  std::string err;
  HostProcess* host = startHost(hostLaunch(box, "core_host", script), &err);
  if (host == nullptr) {
    ADD_FAILURE() << err;
    return {};
  }
  EXPECT_TRUE(waitForStatus(host, "running", kWaitMs));
  EXPECT_TRUE(sendInput(host, input + "QUIT\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  expectCleanExit(r);
  return r;
}

const char kImageA[] = "jeux/A.img";
const char kImageB[] = "jeux/B.img";

// The libretro way of changing discs, then a disc added and put in: each
// change reported as the core sees it afterwards. The basic interface has no
// paths or labels to give; a core that hands the basic one after the
// extended one is served with the basic one only.
TEST(CoreHostDiscs, ChangesAreAppliedAndReported) {
  struct Case {
    const char* what;
    std::string script;
    bool paths;
  };
  const std::string images = std::string(" ") + kImageA + " " + kImageB + "\n";
  const Case cases[] = {
      {"extended", "init env SET_DISK_CONTROL_EXT_INTERFACE discs_ext" + images, true},
      {"basic", "init env SET_DISK_CONTROL_INTERFACE discs" + images, false},
      {"extended, then basic",
       "init env SET_DISK_CONTROL_EXT_INTERFACE discs_ext" + images +
           "load_game env SET_DISK_CONTROL_INTERFACE discs" + images,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    const std::string added = joinPath(box.dir.path, "disque 3 é.img");
    ASSERT_TRUE(writeTextFile(added, "FAT"));
    const std::string script = "init env GET_DISK_CONTROL_INTERFACE_VERSION u32\n" + c.script;
    HostResult r = runWithInput(box, script,
                                "DISCS\nDISC_EJECT\nDISC_INDEX 1\nDISC_INSERT\n"
                                "DISC_ADD   " +
                                    added + " \nDISC_EJECT\nDISC_INDEX 2\nDISC_INSERT\n");
    auto path = [&](const std::string& p) { return c.paths ? p : std::string(); };
    EXPECT_EQ(discMessages(r), (std::vector<std::string>{
                                   discsText(2, 0, false, path(kImageA)),
                                   discsText(2, 0, true, path(kImageA)),
                                   discsText(2, 1, true, path(kImageB)),
                                   discsText(2, 1, false, path(kImageB)),
                                   discsText(3, 1, false, path(kImageB)),
                                   discsText(3, 1, true, path(kImageB)),
                                   discsText(3, 2, true, path(added)),
                                   discsText(3, 2, false, path(added)),
                               }));
    const std::vector<std::string> lines = recordLines(box);
    EXPECT_EQ(countPrefix(lines, "env cmd=57 data=u32 -> true u32=1"), 1u);
    EXPECT_EQ(driveChanges(lines),
              (std::vector<std::string>{
                  "disc set_eject_state 1 -> true",
                  "disc set_image_index 1 -> true",
                  "disc set_eject_state 0 -> true",
                  "disc add_image_index -> true",
                  "disc replace_image_index 2 path=" + recordQuote(added) + " -> true",
                  "disc set_eject_state 1 -> true",
                  "disc set_image_index 2 -> true",
                  "disc set_eject_state 0 -> true",
              }));
    if (!c.paths) {
      EXPECT_EQ(
          countPrefix(lines, "disc get_image_path") + countPrefix(lines, "disc get_image_label"),
          0u);
    }
  }
}

// Bad input gets a "refused" answer naming the command and the reason, and
// the core's drive is left alone: nothing reaches it but the one index
// change it turns down itself (its tray is closed).
TEST(CoreHostDiscs, BadInputIsRefusedAndChangesNothing) {
  Sandbox box;
  const std::string missing = joinPath(box.dir.path, "absent.img");
  const std::string folder = box.system;
  struct Case {
    std::string line;
    std::string command;
    std::string message;
  };
  const Case cases[] = {
      {"DISC_INDEX 5", "DISC_INDEX", "Index de disque hors limites: 5"},
      {"DISC_INDEX 2", "DISC_INDEX", "Index de disque hors limites: 2"},
      {"DISC_INDEX 4294967296", "DISC_INDEX", "Index de disque hors limites: 4294967296"},
      {"DISC_INDEX", "DISC_INDEX", "Index de disque manquant"},
      {"DISC_INDEX deux", "DISC_INDEX", "Index de disque invalide: deux"},
      {"DISC_INDEX -1", "DISC_INDEX", "Index de disque invalide: -1"},
      {"DISC_INDEX 1", "DISC_INDEX", "Le core a refusé de changer de disque"},
      {"DISC_ADD " + missing, "DISC_ADD", "Fichier introuvable: " + missing},
      {"DISC_ADD " + folder, "DISC_ADD", "Ce n'est pas un fichier: " + folder},
      {"DISC_ADD", "DISC_ADD", "Chemin de disque manquant"},
  };
  std::string input;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    input += c.line + "\n";
    expected.push_back(refusedText(c.command, c.message));
  }
  input += "DISCS\n";
  expected.push_back(discsText(2, 0, false, kImageA));
  HostResult r = runWithInput(box,
                              std::string("init env SET_DISK_CONTROL_EXT_INTERFACE discs_ext ") +
                                  kImageA + " " + kImageB + "\n",
                              input);
  EXPECT_EQ(discMessages(r), expected);
  EXPECT_EQ(driveChanges(recordLines(box)),
            (std::vector<std::string>{"disc set_image_index 1 -> false"}));
}

// When the core answers false the launcher hears so, and an image slot added
// for a disc the core then turns down is removed again.
TEST(CoreHostDiscs, CoreRefusalsAreReported) {
  struct Case {
    const char* refusals;
    const char* input;
    std::vector<std::string> messages;
    std::vector<std::string> changes;
  };
  Sandbox box;
  const std::string file = joinPath(box.dir.path, "disque.img");
  ASSERT_TRUE(writeTextFile(file, "FAT"));
  const Case cases[] = {
      {"set_eject_state add_image_index",
       "DISC_EJECT\nDISC_INSERT\nDISC_ADD ",
       {refusedText("DISC_EJECT", "Le core a refusé d'ouvrir le lecteur"),
        refusedText("DISC_INSERT", "Le core a refusé de fermer le lecteur"),
        refusedText("DISC_ADD", "Le core a refusé d'ajouter le disque"),
        discsText(2, 0, false, kImageA)},
       {"disc set_eject_state 1 -> false", "disc set_eject_state 0 -> false",
        "disc add_image_index -> false"}},
      {"replace_image_index",
       "DISC_ADD ",
       {refusedText("DISC_ADD", "Le core a refusé d'ajouter le disque"),
        discsText(2, 0, false, kImageA)},
       {"disc add_image_index -> true",
        "disc replace_image_index 2 path=" + recordQuote(file) + " -> false",
        "disc replace_image_index 2 info=null -> true"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusals);
    Sandbox run;
    HostResult r = runWithInput(run,
                                std::string("disc_refuse ") + c.refusals +
                                    "\ninit env SET_DISK_CONTROL_EXT_INTERFACE discs_ext " +
                                    kImageA + " " + kImageB + "\n",
                                c.input + file + "\nDISCS\n");
    EXPECT_EQ(discMessages(r), c.messages);
    EXPECT_EQ(driveChanges(recordLines(run)), c.changes);
  }
}

// The host checks a relative path against its current directory; the core,
// which may resolve one against folders of its own, gets the same file as an
// absolute path.
TEST(CoreHostDiscs, RelativePathReachesTheCoreAbsolute) {
  namespace fs = std::filesystem;
  Sandbox box;
  // In the current directory, which the host shares with this test.
  const std::string name =
      "kesto-disque-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".img";
  ASSERT_TRUE(writeTextFile(name, "FAT"));
  const fs::path absolute = fs::absolute(fs::path(std::u8string(name.begin(), name.end())));
  const std::u8string absoluteText = absolute.u8string();
  const std::string expected(absoluteText.begin(), absoluteText.end());
  HostResult r = runWithInput(
      box, std::string("init env SET_DISK_CONTROL_EXT_INTERFACE discs_ext ") + kImageA + "\n",
      "DISC_ADD " + name + "\n");
  std::error_code ignored;
  fs::remove(absolute, ignored);  // a left-over file is harmless
  EXPECT_EQ(discMessages(r), (std::vector<std::string>{discsText(2, 0, false, kImageA)}));
  EXPECT_EQ(driveChanges(recordLines(box)),
            (std::vector<std::string>{
                "disc add_image_index -> true",
                "disc replace_image_index 1 path=" + recordQuote(expected) + " -> true"}));
}

// A core without disc control (or one that hands over a null record) gets
// every disc command refused, and the stream carries nothing else for them.
TEST(CoreHostDiscs, WithoutInterfaceEveryCommandIsRefused) {
  Sandbox box;
  const std::string file = joinPath(box.dir.path, "disque.img");
  ASSERT_TRUE(writeTextFile(file, "FAT"));
  HostResult r =
      runWithInput(box,
                   "init env SET_DISK_CONTROL_INTERFACE null\n"
                   "init env SET_DISK_CONTROL_EXT_INTERFACE null\n",
                   "DISCS\nDISC_EJECT\nDISC_INSERT\nDISC_INDEX 0\nDISC_ADD " + file + "\n");
  const std::string reason = "Le core n'a pas de contrôle de disque";
  EXPECT_EQ(discMessages(r), (std::vector<std::string>{
                                 refusedText("DISCS", reason),
                                 refusedText("DISC_EJECT", reason),
                                 refusedText("DISC_INSERT", reason),
                                 refusedText("DISC_INDEX", reason),
                                 refusedText("DISC_ADD", reason),
                             }));
  const std::vector<std::string> lines = recordLines(box);
  EXPECT_EQ(countPrefix(lines, "env cmd=13 data=null -> false"), 1u);
  EXPECT_EQ(countPrefix(lines, "env cmd=58 data=null -> false"), 1u);
  EXPECT_EQ(statusStates(r.packets),
            (std::vector<std::string>{"stage", "stage", "core", "stage", "av", "running", "refused",
                                      "refused", "refused", "refused", "refused", "stopped"}));
}

}  // namespace
