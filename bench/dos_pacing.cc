// The frame rate a launcher sees from core_host running the DOS core across a
// video mode switch: the mean frame period by arrival over a stretch of
// 320 x 200 frames (the core announces 70.086 frames a second), then, after
// the paint program switches to 640 x 480 (announced at 59.94), over a
// stretch of those; each beside the period the core announced. Exits 1 when
// a mean is more than 0.5 % off. Frames are counted and dropped as they
// come, so a long stretch costs no memory.
//
// usage: dos_pacing CORE_HOST DOS_CORE [SECONDS]   (seconds per stretch, default 5)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "decoder/packet_decoder.h"
#include "dos_programs.h"
#include "harness.h"
#include "launch/host_link.h"

namespace {

constexpr double kLimit = 0.005;        // the largest deviation of a mean period accepted
constexpr double kSettleSeconds = 0.5;  // after a start or a switch, before measuring

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Frames of one width arriving within [from, to).
struct Stretch {
  uint32_t width;
  double announcedFps;
  double from = 0, to = 0;
  std::vector<double> arrivals;

  void add(uint32_t frameWidth, double t) {
    if (frameWidth == width && t >= from && t < to) arrivals.push_back(t);
  }
  // Prints the figures; false when the mean period is off by more than kLimit.
  // The mean period is the slope of a least-squares line through the arrival
  // times by frame number, so one late frame at either end barely moves it;
  // frames lost to a restarted schedule lengthen it.
  bool report(const char* name) const {
    size_t n = arrivals.size();
    if (n < 2) {
      std::printf("%-8s no frames measured\n", name);
      return false;
    }
    double meanIndex = double(n - 1) / 2, meanTime = 0;
    for (double t : arrivals) meanTime += t;
    meanTime /= double(n);
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < n; ++i) {
      covariance += (double(i) - meanIndex) * (arrivals[i] - meanTime);
      variance += (double(i) - meanIndex) * (double(i) - meanIndex);
    }
    double period = covariance / variance * 1000;
    double endToEnd = (arrivals.back() - arrivals.front()) / double(n - 1) * 1000;
    double expected = 1000 / announcedFps;
    double deviation = period / expected - 1;
    std::printf(
        "%-8s %4zu frames in %5.2f s: mean period %7.3f ms (first to last %7.3f), announced "
        "%7.3f ms (%.3f fps): %+.3f %%\n",
        name, n, arrivals.back() - arrivals.front(), period, endToEnd, expected, announcedFps,
        deviation * 100);
    return std::fabs(deviation) <= kLimit;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dos_pacing CORE_HOST DOS_CORE [SECONDS]\n");
    return 2;
  }
  double seconds = argc > 3 ? std::atof(argv[3]) : 5.0;
  std::string err;
  std::string program = dosPaintProgram(&err);
  TempDir dir;
  std::string content = joinPath(dir.path, "PAINT.COM");
  if (program.empty() || !writeTextFile(content, program)) {
    std::fprintf(stderr, "cannot write the DOS program: %s\n", err.c_str());
    return 1;
  }
  std::vector<std::string> args = {argv[2], content};
  for (const char* name : {"system", "save", "assets", "playlist"})
    args.push_back(joinPath(dir.path, name));

  // The core's log is not measured; the link drains it, keeping the latest.
  HostStart start{argv[1], args, {}};
  start.stderrKeep = 4096;
  HostLink link;
  if (!launchHost(start, &link, &err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  auto send = [&link](const std::string& text) { writeToHost(&link, text.data(), text.size()); };

  Stretch low{320, 70.086, 0, 0, {}};
  Stretch high{640, 59.94, 0, 0, {}};
  enum { kStarting, kLow, kSwitching, kHigh, kQuitting } phase = kStarting;
  PacketDecoder decoder;
  std::vector<DecodedPacket> packets;
  std::vector<char> buffer(1 << 20);
  // A core that never starts or never switches ends the run here.
  const double giveUp = now() + 90 + 2 * seconds;
  for (;;) {
    long long n = readHostStream(&link, buffer.data(), buffer.size());
    if (n <= 0) break;
    double t = now();
    packets.clear();
    decodePackets(&decoder, buffer.data(), size_t(n), &packets);
    for (const DecodedPacket& p : packets) {
      if (p.kind == 1) {
        low.add(p.videoWidth(), t);
        high.add(p.videoWidth(), t);
      }
      if (p.kind != 3) continue;
      std::string text = p.statusText();
      if (phase == kStarting && text.find("\"running\"") != std::string::npos) {
        phase = kLow;
        low.from = t + kSettleSeconds;
        low.to = low.from + seconds;
      } else if (phase == kSwitching &&
                 std::fabs(statusNumber(text, "fps") - high.announcedFps) < 0.01) {
        phase = kHigh;
        high.from = t + kSettleSeconds;
        high.to = high.from + seconds;
      }
    }
    if (phase == kLow && t >= low.to) {
      phase = kSwitching;
      send("K 109 1 109 0\nK 109 0 0 0\n");  // 'm'
    } else if ((phase == kHigh && t >= high.to) || (phase != kQuitting && t >= giveUp)) {
      phase = kQuitting;
      send("QUIT\n");
    }
  }
  closeHostInput(&link);
  HostEnd end = finishHostLink(&link, 30000);
  const bool exited = end.exited;
  const int code = end.exitCode;

  bool lowOk = low.report("320x200");
  bool highOk = high.report("640x480");
  if (!exited || code != 0) std::printf("core_host ended badly (exit %d)\n", code);
  std::printf("%s: mean periods within %.1f %% of the announced rates\n",
              lowOk && highOk ? "PASS" : "FAIL", kLimit * 100);
  return lowOk && highOk && exited && code == 0 ? 0 : 1;
}
