/*
 * Encodes the fields as JSON text for writePacket, emptied first when encoding fails.
 */
#include "core_host/status.h"

#include <string>

#include "common/packet_stream.h"

namespace core_host {

void status(const StatusFields& fields) {
  std::string text;
  if (!encodeStatusJson(fields, &text)) text.clear();
  writePacket(PacketKind::kStatus, text.data(), text.size());
}

}  // namespace core_host
