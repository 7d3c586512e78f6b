/*
 * Defines the one shared host state and a bounded C-string copy that accepts null.
 */
#include "core_host/host_state.h"

namespace core_host {

HostState gHost;

std::string readCString(const char* text, size_t limit) {
  if (text == nullptr) return {};
  // The limit is tested before the character, so text[limit] is not read.
  size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return std::string(text, length);
}

}  // namespace core_host
