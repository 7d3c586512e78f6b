#include "stream_report.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamReport, FrameTimingMeasuresRateAndJitter) {
  struct Case {
    std::vector<double> ms;
    double fps, mean, jitter, min, max;
  } cases[] = {
      {{}, 0, 0, 0, 0, 0},
      {{5}, 0, 0, 0, 0, 0},
      {{0, 20, 40, 60, 80}, 50, 20, 0, 20, 20},
      {{0, 10, 30, 40, 60}, 66.6667, 15, 5, 10, 20},
      {{100, 100, 100}, 0, 0, 0, 0, 0},  // a burst read at once: no rate
  };
  for (const Case& c : cases) {
    FrameTiming t = frameTiming(c.ms);
    EXPECT_NEAR(t.fps, c.fps, 1e-3);
    EXPECT_NEAR(t.meanMs, c.mean, 1e-9);
    EXPECT_NEAR(t.jitterMs, c.jitter, 1e-9);
    EXPECT_NEAR(t.minMs, c.min, 1e-9);
    EXPECT_NEAR(t.maxMs, c.max, 1e-9);
  }
}

TEST(StreamReport, ReadsStringFieldsOfBothHostsMessages) {
  struct Case {
    const char* json;
    const char* key;
    const char* value;
  } cases[] = {
      {R"({"library":"Snes9x","message":"Moteur Libretro chargé","state":"core","version":"1.62"})",
       "library", "Snes9x"},
      {R"({"state":"core","message":"ScummVM 2.7 · API 1"})", "message", "ScummVM 2.7 · API 1"},
      {R"({"library":"a\u0026b \"q\" \\ \ud83d\ude00","state":"core"})", "library", "a&b \"q\" \\ 😀"},
      // A key that only appears inside a value is not a key.
      {R"({"message":"x \"state\":\"fake\"","state":"stage"})", "state", "stage"},
      {R"({"bytes":12,"state":"state_saved"})", "bytes", ""},
      {R"({"state":"av"})", "missing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonStringField(c.json, c.key), c.value) << c.json;
}

DecodedPacket statusPacket(const std::string& text, uint64_t offset) {
  DecodedPacket p;
  p.kind = 3;
  p.offset = offset;
  p.payload.assign(text.begin(), text.end());
  return p;
}

TEST(StreamReport, StatusLinesCarryTimeFramesAndTheMessage) {
  EXPECT_EQ(statusJsonLine(statusPacket(R"({"state":"running"})", 90), 12.5, 3),
            "{\"t_ms\":12.500,\"frames\":3,\"offset\":90,\"status\":{\"state\":\"running\"}}\n");
  EXPECT_EQ(statusJsonLine(statusPacket("", 0), 0, 0),
            "{\"t_ms\":0.000,\"frames\":0,\"offset\":0,\"status\":null}\n");
  EXPECT_EQ(statusJsonLine(statusPacket("not \"json\"\n", 9), 1, 0),
            "{\"t_ms\":1.000,\"frames\":0,\"offset\":9,\"raw\":\"not \\\"json\\\"\\u000a\"}\n");
}

TEST(StreamReport, SummaryNamesStagesCoreAndErrors) {
  StreamReport r;
  const char* texts[] = {
      R"({"message":"…","stage":"load-dll","state":"stage"})",
      R"({"message":"…","stage":"core-init","state":"stage"})",
      R"({"library":"Kesto Demo","message":"Moteur Libretro chargé","state":"core","version":"1.0"})",
      R"({"message":"Core sans support load-state","operation":"load","path":"a","state":"state_error"})",
      R"({"message":"Moteur arrêté","state":"stopped"})",
  };
  uint64_t offset = 0;
  for (const char* t : texts) {
    notePacket(&r, statusPacket(t, offset), 0);
    offset += 9 + std::string(t).size();
  }
  notePacket(&r, statusPacket("", offset), 0);
  std::string s = formatReport(r);
  EXPECT_NE(s.find("stages: load-dll, core-init\n"), std::string::npos) << s;
  EXPECT_NE(s.find("status: stage x2 core state_error stopped (empty)\n"), std::string::npos) << s;
  EXPECT_NE(s.find("core: Kesto Demo 1.0\n"), std::string::npos) << s;
  EXPECT_NE(s.find("errors: 2\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Core sans support load-state"), std::string::npos) << s;
  EXPECT_NE(s.find("empty status message at offset " + std::to_string(offset)), std::string::npos) << s;
}

}  // namespace
