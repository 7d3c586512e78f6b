/*
 * Keeps short presses for the next poll: buttons 1 then 0 leave pressed at 1, which pollButtons
 * moves to caught.
 */
#include "contracts/button_latch.h"

void setButtons(ButtonLatch* latch, uint32_t buttons) {
  latch->pressed |= buttons & ~latch->held;
  latch->held = buttons;
}

void pollButtons(ButtonLatch* latch) {
  latch->caught = latch->pressed;
  latch->pressed = 0;
}

uint32_t buttonsSeen(const ButtonLatch& latch) { return latch.held | latch.caught; }
