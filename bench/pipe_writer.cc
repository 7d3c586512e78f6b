// Writes COUNT video packets of PAYLOAD bytes to standard output, each in one
// write as core_host writes its packets: the plain cost of moving the same
// bytes through the same pipe, for the end-to-end benchmark.
//
// usage: pipe_writer PAYLOAD_BYTES COUNT [PIPE_BYTES]
// PIPE_BYTES > 0 grows the pipe first, as core_host does with its own.
// Ends with "cpu_ns BEFORE AFTER" on standard error: the process's CPU time
// before the first write and after the last, for a launcher that cannot ask
// the system for a child's CPU time (Wine's figure is wrong).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "contracts/packet.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pipe_writer PAYLOAD_BYTES COUNT [PIPE_BYTES]\n");
    return 2;
  }
  const size_t payload = std::strtoull(argv[1], nullptr, 10);
  const unsigned long long count = std::strtoull(argv[2], nullptr, 10);
  const size_t pipeBytes = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0;
  initProcess();
  FileHandle out = stdoutHandle();
  if (pipeBytes > 0 && !growPipeBuffer(out, pipeBytes)) {
    std::fprintf(stderr, "pipe_writer: the pipe did not grow to %zu bytes\n", pipeBytes);
  }
  // Filled once, so every page is mapped before the first write.
  std::vector<uint8_t> packet(kPacketHeaderSize + payload, 0x5A);
  encodePacketHeader(packet.data(), PacketKind::kVideo, payload);
  const long long before = processCpuNanos();
  for (unsigned long long i = 0; i < count; ++i) {
    if (!writeAll(out, packet.data(), packet.size())) return 1;
  }
  std::fprintf(stderr, "cpu_ns %lld %lld\n", before, static_cast<long long>(processCpuNanos()));
  return 0;
}
