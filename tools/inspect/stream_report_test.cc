/*
 * Feeds hand-made status packets and arrival times to the report functions and compares the
 * results, mostly as exact text. statusPacket builds the input for the message tests, so no
 * decoder or host is involved. The summary test runs several packets through one StreamReport; the
 * table tests start each case afresh.
 */
#include "stream_report.h"

#include <gtest/gtest.h>

namespace {

// Kind 3 marks a status message. The offset matters only to the texts and byte counts that quote
// it, so tests may pick it freely.
DecodedPacket statusPacket(const std::string& text, uint64_t offset) {
  DecodedPacket p;
  p.kind = 3;
  p.offset = offset;
  p.payload.assign(text.begin(), text.end());
  return p;
}

// Covers too few arrivals, an even rhythm, an uneven one and a burst. In the uneven case every
// interval, 10 or 20, lies 5 away from the mean of 15, so the jitter is exactly 5.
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
    // Looser than the others because 66.6667 in the table is itself rounded.
    EXPECT_NEAR(t.fps, c.fps, 1e-3);
    EXPECT_NEAR(t.meanMs, c.mean, 1e-9);
    EXPECT_NEAR(t.jitterMs, c.jitter, 1e-9);
    EXPECT_NEAR(t.minMs, c.min, 1e-9);
    EXPECT_NEAR(t.maxMs, c.max, 1e-9);
  }
}

TEST(StreamReport, ReadsStateAndCoreOfBothHostsMessages) {
  struct Case {
    const char* json;
    const char* state;
    const char* core;
  } cases[] = {
      {R"({"library":"Snes9x","message":"Moteur Libretro chargé","state":"core","version":"1.62"})",
       "core", "Snes9x 1.62"},
      {R"({"state":"core","message":"ScummVM 2.7 · API 1"})", "core", "ScummVM 2.7 · API 1"},
      {R"({"library":"a\u0026b \"q\" \\ \ud83d\ude00","state":"core","version":""})", "core",
       "a&b \"q\" \\ 😀 "},
      // A key that only appears inside a value is not a key.
      {R"({"message":"x \"state\":\"fake\"","state":"stage"})", "stage", ""},
      {R"({"bytes":12,"state":"state_saved"})", "state_saved", ""},
  };
  for (const Case& c : cases) {
    StreamReport r;
    notePacket(&r, statusPacket(c.json, 0), 0);
    EXPECT_EQ(r.states, std::vector<std::string>{c.state}) << c.json;
    EXPECT_EQ(r.core, c.core) << c.json;
    EXPECT_TRUE(r.errors.empty()) << c.json;
  }

  // A payload that is not a flat object is counted, and said where it broke.
  StreamReport r;
  // Two offsets meet in the expected text: 40 is where the packet starts in the stream, 21 is
  // where the inner brace stands within the payload.
  notePacket(&r, statusPacket(R"({"state":"av","size":{}})", 40), 0);
  EXPECT_EQ(r.states, std::vector<std::string>{"(unreadable)"});
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0],
            "unreadable status message at offset 40 (payload offset 21: nested value for \"size\": "
            "status messages are flat)");
}

TEST(StreamReport, StatusLinesCarryTimeFramesAndTheMessage) {
  EXPECT_EQ(statusJsonLine(statusPacket(R"({"state":"running"})", 90), 12.5, 3),
            "{\"t_ms\":12.500,\"frames\":3,\"offset\":90,\"status\":{\"state\":\"running\"}}\n");
  EXPECT_EQ(statusJsonLine(statusPacket("", 0), 0, 0),
            "{\"t_ms\":0.000,\"frames\":0,\"offset\":0,\"status\":null}\n");
  // The input's quotes and its final line break must come out escaped, so that the only real line
  // break is the one ending the record.
  EXPECT_EQ(statusJsonLine(statusPacket("not \"json\"\n", 9), 1, 0),
            "{\"t_ms\":1.000,\"frames\":0,\"offset\":9,\"raw\":\"not \\\"json\\\"\\u000a\"}\n");
  // Braces alone do not make an object: the line stays valid JSON.
  EXPECT_EQ(statusJsonLine(statusPacket("{not json}", 9), 1, 0),
            "{\"t_ms\":1.000,\"frames\":0,\"offset\":9,\"raw\":\"{not json}\"}\n");
}

// The two errors expected are the state_error message and the empty payload sent last; the two
// stage messages in a row must fold into "stage x2".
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
    // Advances as a real stream would: 9 header bytes and then the payload.
    offset += 9 + std::string(t).size();
  }
  notePacket(&r, statusPacket("", offset), 0);
  std::string s = formatReport(r);
  EXPECT_NE(s.find("stages: load-dll, core-init\n"), std::string::npos) << s;
  EXPECT_NE(s.find("status: stage x2 core state_error stopped (empty)\n"), std::string::npos) << s;
  EXPECT_NE(s.find("core: Kesto Demo 1.0\n"), std::string::npos) << s;
  EXPECT_NE(s.find("errors: 2\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Core sans support load-state"), std::string::npos) << s;
  EXPECT_NE(s.find("empty status message at offset " + std::to_string(offset)), std::string::npos)
      << s;
}

}  // namespace
