// kesto_inspect: reads a host's packet stream (a file, or standard input) and
// prints what it holds: every status message, then a summary of the frames
// and the sound. Exits 1 when the stream is not a packet stream.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "decoder/packet_decoder.h"
#include "platform/platform.h"

namespace {

struct Summary {
  uint64_t frames = 0;
  std::map<std::pair<uint32_t, uint32_t>, uint64_t> frameSizes;
  std::map<uint32_t, uint64_t> audioFramesByRate;
  uint64_t audioPackets = 0;
  uint64_t statusCount = 0;
};

// Pictures and sound are only counted, while a status message is printed at once with the number
// of frames seen before it, which places it in the stream. Packets of another kind change nothing.
void take(const DecodedPacket& packet, Summary* s) {
  switch (packet.kind) {
    case 1:
      ++s->frames;
      ++s->frameSizes[{packet.videoWidth(), packet.videoHeight()}];
      break;
    case 2:
      ++s->audioPackets;
      s->audioFramesByRate[packet.audioRate()] += packet.audioFrames();
      break;
    case 3:
      ++s->statusCount;
      // The string behind c_str() is a temporary that lives until the end of this statement, long
      // enough for printf.
      std::printf("status after %llu frames: %s\n", static_cast<unsigned long long>(s->frames),
                  packet.payload.empty() ? "(empty)" : packet.statusText().c_str());
      break;
  }
}

void printSummary(const Summary& s) {
  std::printf("frames: %llu\n", static_cast<unsigned long long>(s.frames));
  for (const auto& [size, count] : s.frameSizes)
    std::printf("  %ux%u: %llu\n", size.first, size.second, static_cast<unsigned long long>(count));
  std::printf("audio packets: %llu\n", static_cast<unsigned long long>(s.audioPackets));
  // A rate of 0 would divide by zero, so its duration prints as 0.00.
  for (const auto& [rate, frames] : s.audioFramesByRate)
    std::printf("  %u Hz: %llu frames (%.2f s)\n", rate, static_cast<unsigned long long>(frames),
                rate ? static_cast<double>(frames) / rate : 0.0);
  std::printf("status messages: %llu\n", static_cast<unsigned long long>(s.statusCount));
}

}  // namespace

int main(int argc, char** argv) {
  initProcess();
  std::vector<std::string> args;
  std::vector<bool> bad;
  commandLineArgs(argc, argv, &args, &bad);
  FileHandle in = stdinHandle();
  std::vector<uint8_t> whole;
  std::string err;
  // Without an argument, or with "-", the stream is read from standard input.
  bool fromFile = args.size() > 1 && args[1] != "-";
  if (fromFile && !readWholeFile(args[1], &whole, &err)) {
    std::fprintf(stderr, "kesto_inspect: %s\n", err.c_str());
    return 1;
  }

  // Declared outside the loop, so the decoder's state carries over from one read to the next.
  PacketDecoder decoder;
  Summary summary;
  std::vector<DecodedPacket> packets;
  std::vector<uint8_t> buffer(1 << 20);
  bool ok = true;
  for (bool done = false; ok && !done;) {
    const uint8_t* data = buffer.data();
    long long n;
    if (fromFile) {
      // A file is handed over in one piece and the loop then ends; standard input arrives in
      // pieces of up to 1 MiB.
      data = whole.data();
      n = static_cast<long long>(whole.size());
      done = true;
    } else {
      n = readSome(in, buffer.data(), buffer.size());
      if (n <= 0) break;
    }
    // take runs over the whole vector, so packets left from the previous read would be counted
    // twice.
    packets.clear();
    ok = decodePackets(&decoder, data, static_cast<size_t>(n), &packets);
    // Runs even when decoding has just failed: the packets placed in the vector before that point
    // still count.
    for (const DecodedPacket& packet : packets) take(packet, &summary);
  }
  // Asked only while no error has occurred; input that ends at the wrong place can still turn the
  // result into a failure.
  if (ok) ok = finishDecoding(&decoder);
  // Printed before the result is checked, so a broken stream still shows what was read up to the
  // break.
  printSummary(summary);
  if (!ok) {
    std::fprintf(stderr, "kesto_inspect: not a packet stream: %s\n", decoder.error.c_str());
    return 1;
  }
  return 0;
}
