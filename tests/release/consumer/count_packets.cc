// Reads a host's packet stream on standard input; prints how many packets of
// each kind it held and the last status message. Exit 1 on a broken stream.
#include <kesto/packet_decoder.h>

#include <cstdio>

int main() {
  PacketDecoder decoder;
  std::vector<DecodedPacket> packets;
  size_t count[4] = {};
  std::string lastStatus;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    packets.clear();
    if (!decodePackets(&decoder, buffer, n, &packets)) break;
    for (const DecodedPacket& p : packets) {
      ++count[p.kind];
      if (p.kind == 3) lastStatus = p.statusText();
    }
  }
  const bool whole = finishDecoding(&decoder);
  std::printf("video %zu audio %zu status %zu last %s\n", count[1], count[2], count[3], lastStatus.c_str());
  if (!whole) std::fprintf(stderr, "count_packets: %s\n", decoder.error.c_str());
  return whole ? 0 : 1;
}
