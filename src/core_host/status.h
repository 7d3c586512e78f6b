// Status messages to the launcher.
#pragma once

#include "contracts/status_json.h"

// Encodes the message and sends it as a status packet; a message that cannot
// be encoded (a NaN or infinite number) goes out with an empty payload.
void status(const StatusFields& fields);
