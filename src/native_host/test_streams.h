// For the unit tests: puts `host` back to its start and records every byte
// the host writes to its packet stream and its log, in place of the pipes.
#pragma once

#include <string>

#include "native_host/host_state.h"

namespace native_host {

struct TestStreams {
  std::string packets;
  std::string log;
  int packetWrites = 0;
};

inline TestStreams& testStreams() {
  static TestStreams streams;
  return streams;
}

inline WriteResult recordWrite(FileHandle h, const void* data, size_t size) {
  TestStreams& s = testStreams();
  const char* bytes = static_cast<const char*>(data);
  if (h.value == 1) {
    s.packets.append(bytes, size);
    s.packetWrites += 1;
  } else if (h.value == 2) {
    s.log.append(bytes, size);
  }
  return WriteResult::kWritten;
}

// A fresh host whose packets and log land in testStreams(); no command input.
inline void startTestHost() {
  resetHostState();
  testStreams() = TestStreams{};
  host.write = recordWrite;
  openPacketStream(FileHandle{1}, recordWrite);
  host.logOut.value = 2;
  host.commandIn.value = -1;
}

}  // namespace native_host
