// kesto_inspect: reads a host's packet stream from a file, from standard
// input, or from a host it starts itself, and writes what the stream held:
// frames as PNG files and a contact sheet, the sound as WAV files, the status
// messages as JSON lines, and a summary.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "command_file.h"
#include "decoder/packet_decoder.h"
#include "kesto_version.h"
#include "options.h"
#include "out_files.h"
#include "outputs.h"
#include "platform/platform.h"
#include "run_host.h"
#include "stream_report.h"

namespace {

void showProgress(const Outputs& o, double ms, bool last) {
  if (o.options->quiet) return;
  double audio = 0;
  for (const auto& [rate, frames] : o.report.audioFrames) audio += rate ? double(frames) / rate : 0;
  std::fprintf(stderr,
               "\rkesto_inspect: %.1f s, %llu frames, %.1f s of sound, %llu status, %.1f MB%s",
               ms / 1000.0, static_cast<unsigned long long>(o.report.frames), audio,
               static_cast<unsigned long long>(o.report.statusCount), double(o.report.bytes) / 1e6,
               last ? "\n" : "");
  std::fflush(stderr);
}

// Where the bytes come from: a host we started, a file, or standard input.
struct Source {
  HostRun* run = nullptr;
  std::ifstream file;
  bool fromFile = false;
};

long long readSource(Source* s, std::vector<uint8_t>* buffer) {
  if (s->run) return readHostOutput(s->run, buffer->data(), buffer->size());
  if (s->fromFile) {
    s->file.read(reinterpret_cast<char*>(buffer->data()), std::streamsize(buffer->size()));
    long long n = s->file.gcount();
    return n > 0 ? n : (s->file.bad() ? -1 : 0);
  }
  return readSome(stdinHandle(), buffer->data(), buffer->size());
}

}  // namespace

int main(int argc, char** argv) {
  initProcess();
  std::vector<std::string> args;
  if (!commandLineArgs(argc, argv, &args, nullptr)) {
    std::fprintf(stderr, "kesto_inspect: cannot read the command line\n");
    return 2;
  }
  InspectOptions options;
  std::string err;
  if (!parseInspectArgs(std::vector<std::string>(args.begin() + 1, args.end()), &options, &err)) {
    std::fprintf(stderr, "kesto_inspect: %s\n%s", err.c_str(), kInspectUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kInspectUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("kesto_inspect %s\n", kKestoVersion);
    return 0;
  }
  if (!makeOutDir(options.outDir, &err)) {
    std::fprintf(stderr, "kesto_inspect: %s\n", err.c_str());
    return 2;
  }

  Outputs o;
  if (!openOutputs(&o, &options, &err)) {
    std::fprintf(stderr, "kesto_inspect: %s\n", err.c_str());
    return 2;
  }

  Source source;
  HostRun run;
  int64_t start = monotonicNanos();
  if (!options.run.empty()) {
    std::vector<TimedCommand> commands;
    if (!options.commandsPath.empty()) {
      std::vector<uint8_t> text;
      if (!readWholeFile(options.commandsPath, &text, &err) ||
          !parseCommandFile(std::string(text.begin(), text.end()), &commands, &err)) {
        std::fprintf(stderr, "kesto_inspect: %s: %s\n", options.commandsPath.c_str(), err.c_str());
        return 2;
      }
    }
    o.report.ran = true;
    o.report.timed = true;
    std::vector<std::string> paths(options.run.begin() + 1, options.run.end());
    start = monotonicNanos();
    if (!startHostRun(options.run[0], paths, commands, options.quitAfterMs,
                      joinOutPath(options.outDir, "host-stderr.txt"), &run, &err)) {
      o.report.launchError = err;
      std::fputs(formatReport(o.report).c_str(), stdout);
      return 3;
    }
    source.run = &run;
  } else if (!options.input.empty() && options.input != "-") {
    source.fromFile = true;
    source.file.open(pathOf(options.input), std::ios::binary);
    if (!source.file) {
      std::fprintf(stderr, "kesto_inspect: open %s: failed\n", options.input.c_str());
      return 2;
    }
  } else {
    // A pipe from a live host gives real arrival times; a redirected file does not.
    o.report.timed = bytesWaiting(stdinHandle()) >= 0;
  }

  // A live host waits for this reader, so PNG encoding must never hold it up.
  startPngOutput(&o, o.report.timed);

  PacketDecoder decoder;
  std::vector<DecodedPacket> packets;
  std::vector<uint8_t> buffer(1 << 16);
  double lastShown = -1e9;
  bool broken = false;
  for (;;) {
    long long n = readSource(&source, &buffer);
    if (n <= 0) break;
    if (broken) continue;  // drain a started host so it is not blocked in a write
    double ms = double(monotonicNanos() - start) / 1e6;
    packets.clear();
    broken = !decodePackets(&decoder, buffer.data(), size_t(n), &packets);
    for (DecodedPacket& p : packets) {
      takePacket(&o, p, ms);
      recyclePacket(&decoder, &p);  // its memory takes the next frame
    }
    if (ms - lastShown >= 250) {
      showProgress(o, ms, false);
      lastShown = ms;
    }
    if (broken && !source.run) break;
  }
  double endMs = double(monotonicNanos() - start) / 1e6;
  if (!finishDecoding(&decoder)) o.report.streamError = decoder.error;
  if (source.run) {
    std::string problem;
    o.report.killed = !finishHostRun(&run, 10000, &o.report.exitCode, &problem);
    o.report.exited = !o.report.killed;
    if (problem.empty()) {
      o.written.push_back(joinOutPath(options.outDir, "host-stderr.txt"));
    } else {
      o.problems.push_back(problem);
    }
  }
  showProgress(o, endMs, true);

  finishOutputs(&o);
  std::string summary = formatReport(o.report);
  std::string summaryPath = joinOutPath(options.outDir, "summary.txt");
  if (writeOutFile(summaryPath, summary, &err)) {
    o.written.push_back(summaryPath);
  } else {
    o.problems.push_back(err);
  }
  std::fputs(summary.c_str(), stdout);
  std::printf("written: %zu files in %s\n", o.written.size(), options.outDir.c_str());
  for (const std::string& p : o.problems) std::fprintf(stderr, "kesto_inspect: %s\n", p.c_str());

  if (!o.report.streamError.empty()) {
    std::fprintf(stderr, "kesto_inspect: not a packet stream: %s\n", o.report.streamError.c_str());
    return 1;
  }
  if (source.run && (o.report.killed || o.report.exitCode != 0)) return 3;
  return o.problems.empty() ? 0 : 2;
}
