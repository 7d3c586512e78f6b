// Reads a host's packet stream on standard input; prints how many packets of
// each kind it held, how many status messages did not read, and the state and
// message of the last one that did. Exit 1 on a broken stream.
#include <kesto/packet_decoder.h>
#include <kesto/status_reader.h>

#include <cstdio>

int main() {
  PacketDecoder decoder;
  std::vector<DecodedPacket> packets;
  size_t count[4] = {};
  size_t unread = 0;
  StatusMessage status;
  std::string err, lastState, lastMessage;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    packets.clear();
    if (!decodePackets(&decoder, buffer, n, &packets)) break;
    for (DecodedPacket& p : packets) {
      ++count[p.kind];
      if (p.kind == 3 && readStatusMessage(p.statusText(), &status, &err)) {
        lastState = stringField(status, "state");
        lastMessage = stringField(status, "message");
      } else if (p.kind == 3) {
        ++unread;
        std::fprintf(stderr, "count_packets: status at %llu: %s\n",
                     static_cast<unsigned long long>(p.offset), err.c_str());
      }
      recyclePacket(&decoder, &p);
    }
  }
  const bool whole = finishDecoding(&decoder);
  std::printf("video %zu audio %zu status %zu unread %zu last %s: %s\n", count[1], count[2],
              count[3], unread, lastState.c_str(), lastMessage.c_str());
  if (!whole) std::fprintf(stderr, "count_packets: %s\n", decoder.error.c_str());
  return whole ? 0 : 1;
}
