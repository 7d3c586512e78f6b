// Writes COUNT video packets of PAYLOAD bytes to standard output, each in one
// write as core_host writes its packets: the plain cost of moving the same
// bytes through the same pipe, for the end-to-end benchmark.
//
// usage: pipe_writer PAYLOAD_BYTES COUNT [PIPE_BYTES [WIDTH HEIGHT]]
// PIPE_BYTES > 0 grows the pipe first, as core_host does with its own. With
// WIDTH and HEIGHT, each packet is first converted from a XRGB8888 frame of
// that size, as a host must: the least any host can spend when the system
// copies what it writes into the pipe.
// Ends with "cpu_ns BEFORE AFTER" on standard error: the process's CPU time
// before the first write and after the last, for a launcher that cannot ask
// the system for a child's CPU time (Wine's figure is wrong).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "contracts/packet.h"
#include "contracts/pixel_convert.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pipe_writer PAYLOAD_BYTES COUNT [PIPE_BYTES [WIDTH HEIGHT]]\n");
    return 2;
  }
  const size_t payload = std::strtoull(argv[1], nullptr, 10);
  const unsigned long long count = std::strtoull(argv[2], nullptr, 10);
  const size_t pipeBytes = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0;
  const size_t width = argc > 5 ? std::strtoull(argv[4], nullptr, 10) : 0;
  const size_t height = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 0;
  if (width > 0 && 8 + width * height * 4 != payload) {
    std::fprintf(stderr, "pipe_writer: a %zux%zu frame does not fill %zu bytes\n", width, height,
                 payload);
    return 2;
  }
  initProcess();
  FileHandle out = stdoutHandle();
  if (pipeBytes > 0 && !growPipeBuffer(out, pipeBytes)) {
    std::fprintf(stderr, "pipe_writer: the pipe did not grow to %zu bytes\n", pipeBytes);
  }
  // Filled once, so every page is mapped before the first write.
  std::vector<uint8_t> packet(kPacketHeaderSize + payload, 0x5A);
  encodePacketHeader(packet.data(), PacketKind::kVideo, payload);
  std::vector<uint8_t> frame(width * height * 4, 0x3C);
  const long long before = processCpuNanos();
  for (unsigned long long i = 0; i < count; ++i) {
    if (width > 0)
      convertFrame(1, frame.data(), width * 4, width, height,
                   packet.data() + kPacketHeaderSize + 8);
    if (!writeAll(out, packet.data(), packet.size())) return 1;
  }
  std::fprintf(stderr, "cpu_ns %lld %lld\n", before, static_cast<long long>(processCpuNanos()));
  return 0;
}
