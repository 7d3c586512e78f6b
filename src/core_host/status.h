// Status messages to the launcher.
#pragma once

#include "contracts/status_json.h"

namespace core_host {

// Encodes the message and sends it as a status packet; a message that cannot
// be encoded (a NaN or infinite number) goes out with an empty payload.
void status(const StatusFields& fields);

}  // namespace core_host
