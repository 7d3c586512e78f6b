#include "audio_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kRate = 48000;
constexpr size_t kBlock = 800;  // one 60 fps frame of sound

std::vector<int16_t> ramp(size_t frames, int start) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < frames; ++i) {
    s.push_back(int16_t(start + int(i)));
    s.push_back(int16_t(-(start + int(i))));
  }
  return s;
}

TEST(AudioPacer, AtTheTargetTheBlockPassesUnchanged) {
  AudioPacer p;
  resetPacer(&p, kRate);
  EXPECT_DOUBLE_EQ(p.target, 2400);
  std::vector<int16_t> in = ramp(kBlock, 100), out;
  paceAudio(&p, in.data(), kBlock, 2400, &out);
  EXPECT_EQ(out, in);
  paceAudio(&p, in.data(), kBlock, 2400, &out);
  EXPECT_EQ(out.size(), 2 * in.size());
}

TEST(AudioPacer, ResamplingStaysSmoothAcrossBlocks) {
  // A queue held low makes the pacer stretch every block; a ramp must come
  // out as a ramp, without a jump at the block borders.
  AudioPacer p;
  resetPacer(&p, kRate);
  std::vector<int16_t> out;
  for (int b = 0; b < 20; ++b) {
    std::vector<int16_t> in = ramp(kBlock, int(b * kBlock) - 8000);
    paceAudio(&p, in.data(), kBlock, 700, &out);
  }
  EXPECT_GT(pacerRatio(p), 1.003);
  size_t frames = out.size() / 2;
  EXPECT_GT(frames, 20 * kBlock);
  // Step from the first sample after the startup silence.
  size_t first = 0;
  while (out[2 * first] == 0) ++first;
  for (size_t i = first + 1; i < frames; ++i) {
    int step = out[2 * i] - out[2 * (i - 1)];
    ASSERT_TRUE(step == 0 || step == 1) << "frame " << i << " step " << step;
    ASSERT_EQ(out[2 * i + 1], -out[2 * i]) << "channels apart at frame " << i;
  }
}

TEST(AudioPacer, OverrunKeepsTheNewestFramesUpToTheTarget) {
  AudioPacer p;
  resetPacer(&p, kRate);
  std::vector<int16_t> in = ramp(kBlock, 1), out;
  paceAudio(&p, in.data(), kBlock, 2000, &out);  // 2000 + 800 is not over
  EXPECT_EQ(out.size() / 2, kBlock);
  EXPECT_EQ(p.dropped, 0u);
  out.clear();
  paceAudio(&p, in.data(), kBlock, 4000, &out);  // reaches twice the target: still taken
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(p.dropped, 0u);
  out.clear();
  paceAudio(&p, in.data(), kBlock, 4001, &out);  // over it, and above the target: none of it fits
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(p.dropped, kBlock);
  // A huge block on a short queue: its newest frames fill up to the target.
  std::vector<int16_t> huge = ramp(7000, 1);
  paceAudio(&p, huge.data(), 7000, 1000, &out);
  ASSERT_EQ(out.size() / 2, 1400u);
  EXPECT_EQ(out.front(), int16_t(5601));
  EXPECT_EQ(out[out.size() - 2], int16_t(7000));
  EXPECT_EQ(p.dropped, kBlock + 5600);
}

TEST(AudioPacer, DryQueueIsRefilledWithSilence) {
  AudioPacer p;
  resetPacer(&p, kRate);
  std::vector<int16_t> in = ramp(kBlock, 1), out;
  paceAudio(&p, in.data(), kBlock, 100, &out);
  ASSERT_EQ(out.size() / 2, 2400u - 100u);
  EXPECT_EQ(p.padded, 1500u);
  EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 2 * 1500, [](int16_t v) { return v == 0; }));
  EXPECT_EQ(std::vector<int16_t>(out.begin() + 2 * 1500, out.end()), in);
}

TEST(AudioPacer, RateChangeSetsANewTarget) {
  AudioPacer p;
  resetPacer(&p, kRate);
  std::vector<int16_t> in = ramp(kBlock, 1), out;
  paceAudio(&p, in.data(), kBlock, 100, &out);
  resetPacer(&p, 32000);
  EXPECT_EQ(p.rate, 32000u);
  EXPECT_DOUBLE_EQ(p.target, 1600);  // 50 ms
  EXPECT_EQ(p.padded, 0u);
}

// A host whose clock runs `clockError` fast (or slow, below 0) delivers
// blocks of 800 frames to a sound card that takes 512 frames every 512/48000
// s; blocks arrive `burst` at a time, and during a stall none arrive (then all
// at once). The queue must stay near its target with no drop, no padding and
// no underrun once it has settled, for minutes.
struct ClockCase {
  const char* name;
  double clockError;
  int burst;
  double stallAt, stallSeconds;
  double seconds;  // simulated
};

struct Outcome {
  uint64_t underruns = 0, dropped = 0, padded = 0;  // after settling
  double minLevel = 1e9, maxLevel = 0;              // after settling
  double ratioMin = 2, ratioMax = 0;
};

Outcome simulate(const ClockCase& run, double seconds, double settleSeconds) {
  AudioPacer p;
  resetPacer(&p, kRate);
  Outcome o;
  double queue = 0;
  double blockPeriod = 1 / (60 * (1 + run.clockError));
  double pullPeriod = 512.0 / kRate;
  uint64_t nextBlock = 0, nextPull = 1;
  std::vector<int16_t> in = ramp(kBlock, 0), out;
  uint64_t droppedBefore = 0, paddedBefore = 0;
  for (;;) {
    // When the next group of blocks is handed over.
    uint64_t groupLast = nextBlock + uint64_t(run.burst) - 1;
    double arrive = double(groupLast) * blockPeriod;
    if (arrive >= run.stallAt && arrive < run.stallAt + run.stallSeconds) {
      groupLast = uint64_t((run.stallAt + run.stallSeconds) / blockPeriod);
      arrive = double(groupLast) * blockPeriod;
    }
    double pullAt = double(nextPull) * pullPeriod;
    if (std::min(arrive, pullAt) > seconds) break;
    bool settled = std::min(arrive, pullAt) > settleSeconds;
    if (settled && droppedBefore == 0 && paddedBefore == 0) {
      droppedBefore = p.dropped + 1;  // +1: marks the moment taken
      paddedBefore = p.padded + 1;
    }
    if (pullAt < arrive) {
      if (queue < 512) {
        if (settled) ++o.underruns;
        queue = 0;
      } else {
        queue -= 512;
      }
      ++nextPull;
      continue;
    }
    for (; nextBlock <= groupLast; ++nextBlock) {
      if (settled) {
        o.minLevel = std::min(o.minLevel, queue);
        o.maxLevel = std::max(o.maxLevel, queue);
      }
      out.clear();
      paceAudio(&p, in.data(), kBlock, size_t(queue), &out);
      queue += double(out.size() / 2);
      if (settled) {
        o.ratioMin = std::min(o.ratioMin, pacerRatio(p));
        o.ratioMax = std::max(o.ratioMax, pacerRatio(p));
      }
    }
  }
  o.dropped = p.dropped - (droppedBefore - 1);
  o.padded = p.padded - (paddedBefore - 1);
  return o;
}

TEST(AudioPacer, HoldsTheQueueForMinutesWhateverTheClocks) {
  const ClockCase runs[] = {
      {"same clocks", 0, 1, 1e9, 0, 180},
      {"host 0.3% fast", 0.003, 1, 1e9, 0, 180},
      {"host 0.3% slow", -0.003, 1, 1e9, 0, 180},
      {"two blocks at a time, host fast", 0.003, 2, 1e9, 0, 60},
      {"two blocks at a time, host slow", -0.003, 2, 1e9, 0, 60},
      {"stall of 400 ms at 10 s", 0.0005, 1, 10, 0.4, 60},
  };
  for (const ClockCase& run : runs) {
    SCOPED_TRACE(run.name);
    // The stall lies before the settling time: afterwards it must be as if
    // nothing happened.
    Outcome o = simulate(run, run.seconds, 30);
    EXPECT_EQ(o.underruns, 0u);
    EXPECT_EQ(o.dropped, 0u);
    EXPECT_EQ(o.padded, 0u);
    EXPECT_GT(o.minLevel, 0.5 * 2400);
    EXPECT_LT(o.maxLevel, 1.5 * 2400);
    EXPECT_GE(o.ratioMin, 1 - kPacerMaxAdjust);
    EXPECT_LE(o.ratioMax, 1 + kPacerMaxAdjust);
  }
}

TEST(AudioPacer, AStallDropsOrPadsOnlyWhileItLasts) {
  Outcome o = simulate({"stall", 0, 1, 20, 0.4, 25}, 25, 10);
  EXPECT_GT(o.underruns, 0u) << "400 ms without sound empties a 50 ms queue";
  EXPECT_GT(o.padded + o.dropped, 0u);
  EXPECT_LE(o.maxLevel, 2.0 * 2400) << "the burst after the stall is cut down";
}

}  // namespace
