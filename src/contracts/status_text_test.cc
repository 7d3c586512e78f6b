/*
 * Pins the exact JSON of the status messages by passing each builder's map through the real
 * encoder. The tables pair a map with its full text, so a changed French text, field name or
 * number format fails a comparison. Separate tests cover library names with invalid bytes,
 * non-finite numbers, which the builders accept and the encoder refuses, and disc reports with and
 * without their optional fields.
 */
#include "contracts/status_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// EXPECT_TRUE is used because ASSERT_TRUE returns without a value and so does not compile in a
// function that returns a string. If encoding fails, the result is empty and the caller's
// comparison fails too.
std::string encode(const StatusFields& fields) {
  std::string out;
  EXPECT_TRUE(encodeStatusJson(fields, &out));
  return out;
}

}  // namespace

TEST(StatusText, WireForms) {
  struct Case {
    StatusFields fields;
    std::string json;
  };
  // Expected keys are in sorted order, not in the order the builders list them: "message" comes
  // before "state" although the code names "state" first. The av cases also cover the number
  // forms: 60.0 prints as 60, 1e-7 and 1e21 take an exponent, and the largest 32-bit width,
  // 4294967295, stays exact. In the path cases four backslashes in the source are two in the JSON,
  // which stand for one in the path.
  const Case cases[] = {
      {stageStatus(kStageLoadDll, kTextLoadDll),
       "{\"message\":\"Chargement du core DOSBox "
       "Pure…\",\"stage\":\"load-dll\",\"state\":\"stage\"}"},
      {stageStatus(kStageCoreInit, kTextCoreInit),
       "{\"message\":\"Initialisation du core…\",\"stage\":\"core-init\",\"state\":\"stage\"}"},
      {stageStatus(kStageLoadContent, kTextLoadContent),
       "{\"message\":\"Chargement du jeu DOS…\",\"stage\":\"load-content\",\"state\":\"stage\"}"},
      {coreStatus("Example", "1.0"),
       "{\"library\":\"Example\",\"message\":\"Moteur Libretro "
       "chargé\",\"state\":\"core\",\"version\":\"1.0\"}"},
      {coreStatus("", ""),
       "{\"library\":\"\",\"message\":\"Moteur Libretro "
       "chargé\",\"state\":\"core\",\"version\":\"\"}"},
      {avStatus(640, 480, 4.0f / 3.0f, 60.0, 48000.0),
       "{\"aspect\":1.3333334,\"fps\":60,\"height\":480,\"sampleRate\":48000,\"state\":\"av\","
       "\"width\":640}"},
      {avStatus(320, 200, 0.0f, 59.94, 44100.0),
       "{\"aspect\":0,\"fps\":59.94,\"height\":200,\"sampleRate\":44100,\"state\":\"av\",\"width\":"
       "320}"},
      {avStatus(4294967295u, 1, 1.6f, 1e-7, 1e21),
       "{\"aspect\":1.6,\"fps\":1e-7,\"height\":1,\"sampleRate\":1e+21,\"state\":\"av\",\"width\":"
       "4294967295}"},
      {geometryStatus(320, 240, 16.0f / 9.0f),
       "{\"aspect\":1.7777778,\"height\":240,\"state\":\"geometry\",\"width\":320}"},
      {runningStatus(true),
       "{\"message\":\"Moteur Libretro natif actif\",\"saveStates\":true,\"state\":\"running\"}"},
      {runningStatus(false),
       "{\"message\":\"Moteur Libretro natif actif\",\"saveStates\":false,\"state\":\"running\"}"},
      {messageStatus("shutdown", kTextShutdown),
       "{\"message\":\"Le core demande la fermeture\",\"state\":\"shutdown\"}"},
      {messageStatus("stopped", kTextStopped),
       "{\"message\":\"Moteur arrêté\",\"state\":\"stopped\"}"},
      {errorStatus(std::string(kTextLoadFailedPrefix) +
                   "libfoo.so: cannot open shared object file"),
       "{\"message\":\"Impossible de charger le core: libfoo.so: cannot open shared object "
       "file\",\"state\":\"error\"}"},
      {errorStatus(kTextContentRefused),
       "{\"message\":\"Le core a refusé le contenu DOS.\",\"state\":\"error\"}"},
      {stateSavedStatus("C:\\saves\\game.state", 1048576),
       "{\"bytes\":1048576,\"path\":\"C:\\\\saves\\\\game.state\",\"state\":\"state_saved\"}"},
      {stateLoadedStatus("a b/<1>.state", 0),
       "{\"bytes\":0,\"path\":\"a b/\\u003c1\\u003e.state\",\"state\":\"state_loaded\"}"},
      {stateErrorStatus("load", "a.state", kTextNoLoadSupport),
       "{\"message\":\"Core sans support "
       "load-state\",\"operation\":\"load\",\"path\":\"a.state\",\"state\":\"state_error\"}"},
      {stateErrorStatus("save", "x", kTextSerializeFailed),
       "{\"message\":\"retro_serialize a "
       "échoué\",\"operation\":\"save\",\"path\":\"x\",\"state\":\"state_error\"}"},
      {saveMemoryErrorStatus("save", "C:\\saves\\Zelda.srm",
                             "write C:\\saves\\Zelda.srm: Disk full"),
       "{\"message\":\"write C:\\\\saves\\\\Zelda.srm: Disk full\",\"operation\":\"save\","
       "\"path\":\"C:\\\\saves\\\\Zelda.srm\",\"state\":\"save_memory_error\"}"},
  };
  // Each comparison prints both texts on failure, which is enough to tell which case broke.
  for (const Case& c : cases) EXPECT_EQ(encode(c.fields), c.json);
}

// Library and version texts come from outside the catalogue, so damaged bytes in them must not
// cost the whole message.
TEST(StatusText, LibraryNameIsRepairedNotRefused) {
  // & escaped, an invalid byte replaced.
  EXPECT_EQ(
      encode(coreStatus("A&B\xFF", "v\x01")),
      "{\"library\":\"A\\u0026B\\ufffd\",\"message\":\"Moteur Libretro chargé\",\"state\":\"core\","
      "\"version\":\"v\\u0001\"}");

  // A name read up to 512 bytes, cut inside a 3-byte character: each leftover
  // byte of the partial character becomes \ufffd.
  const std::string name = std::string(510, 'n') + "\xE2\x82\xAC";
  // The name is 510 + 3 = 513 bytes long, so the cut drops the last byte of the character and
  // leaves \xE2\x82, two bytes and hence two replacements.
  const std::string cut = name.substr(0, 512);
  EXPECT_EQ(encode(coreStatus(cut, "1")),
            "{\"library\":\"" + std::string(510, 'n') +
                "\\ufffd\\ufffd\",\"message\":\"Moteur Libretro chargé\","
                "\"state\":\"core\",\"version\":\"1\"}");
}

TEST(StatusText, NonFiniteTimingGivesEmptyMessage) {
  const double kInf = std::numeric_limits<double>::infinity();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // The av cases spoil fps, sampleRate and aspect in turn, and the last map does the same for the
  // geometry message, so each floating-point field of the two builders is covered.
  const StatusFields bad[] = {
      avStatus(640, 480, 1.0f, kInf, 48000.0),
      avStatus(640, 480, 1.0f, 60.0, kNaN),
      avStatus(640, 480, std::numeric_limits<float>::infinity(), 60.0, 48000.0),
      geometryStatus(1, 1, std::numeric_limits<float>::quiet_NaN()),
  };
  for (const StatusFields& fields : bad) {
    std::string out;
    EXPECT_FALSE(encodeStatusJson(fields, &out));
    // With an infinite fps, "aspect" has already been written when the encoder stops, so an empty
    // string shows that the partial object was removed.
    EXPECT_TRUE(out.empty());
  }
}

TEST(StatusText, DiscMessages) {
  // Path and label stay unset, so neither key may appear in the expected text, not even as null.
  DiscReport basic;
  basic.count = 2;
  basic.index = 1;
  // An ejected drive still reports its index, path and label; the flag does not suppress the other
  // fields.
  DiscReport full;
  full.count = 3;
  full.index = 0;
  full.ejected = true;
  full.path = "C:\\jeux\\disque 1.img";
  full.label = "disque <1>";
  // A label without a path, on top of the default count and index, shows that the two optional
  // keys are written independently.
  DiscReport labelOnly;
  labelOnly.label = "D1";
  struct Case {
    StatusFields fields;
    std::string json;
  };
  // The refusals come from refusedStatus in the JSON contract and are tested here with the
  // catalogue's texts. Prefixes are wrapped in std::string so that + joins the detail to them, and
  // the quotes in the missing file's name must come out escaped.
  const Case cases[] = {
      {discsStatus(basic), "{\"count\":2,\"ejected\":false,\"index\":1,\"state\":\"discs\"}"},
      {discsStatus(full),
       "{\"count\":3,\"ejected\":true,\"index\":0,\"label\":\"disque \\u003c1\\u003e\","
       "\"path\":\"C:\\\\jeux\\\\disque 1.img\",\"state\":\"discs\"}"},
      {discsStatus(labelOnly),
       "{\"count\":0,\"ejected\":false,\"index\":0,\"label\":\"D1\",\"state\":\"discs\"}"},
      {refusedStatus("DISC_INDEX", std::string(kTextDiscIndexOutOfRangePrefix) + "5"),
       "{\"command\":\"DISC_INDEX\",\"message\":\"Index de disque hors limites: "
       "5\",\"state\":\"refused\"}"},
      {refusedStatus("DISC_ADD", std::string(kTextDiscFileMissingPrefix) + "a \"b\".img"),
       "{\"command\":\"DISC_ADD\",\"message\":\"Fichier introuvable: a "
       "\\\"b\\\".img\",\"state\":\"refused\"}"},
      {refusedStatus("DISCS", kTextNoDiscControl),
       "{\"command\":\"DISCS\",\"message\":\"Le core n'a pas de contrôle de "
       "disque\",\"state\":\"refused\"}"},
  };
  for (const Case& c : cases) EXPECT_EQ(encode(c.fields), c.json);
}
