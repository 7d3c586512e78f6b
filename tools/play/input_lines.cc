/*
 * Builds the text lines for key events and gathered mouse state, holding motion and wheel to a
 * symmetric sixteen-bit range.
 */
#include "input_lines.h"

#include <algorithm>

namespace {

std::string clamped16(int64_t v) { return std::to_string(std::clamp<int64_t>(v, -32767, 32767)); }

}  // namespace

std::string keyLine(uint32_t keycode, bool down, uint32_t character, uint16_t modifiers) {
  return "K " + std::to_string(keycode) + (down ? " 1 " : " 0 ") + std::to_string(character) + " " +
         std::to_string(modifiers);
}

std::string takeMouseLine(MouseReport* r) {
  std::string line = "M " + clamped16(r->dx) + " " + clamped16(r->dy) + " " +
                     std::to_string(r->buttons) + " " + clamped16(r->wheel) + " " +
                     std::to_string(r->pointer.x) + " " + std::to_string(r->pointer.y) +
                     (r->pointer.inside ? " 1" : " 0");
  // Whatever the clamp cut off is discarded, not carried over: a dx of 40000 sends 32767 and loses
  // 7233.
  r->dx = r->dy = r->wheel = 0;
  r->pending = false;
  return line;
}
