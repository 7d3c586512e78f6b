// Mouse buttons as a core sees them. The launcher's M lines set the buttons
// held; the core reads them only after it polls, once a frame. A press the
// launcher sent stays down for the poll that follows it, even when its
// release came first, so a click shorter than a frame still reaches the game;
// that release then shows at the next poll.
#pragma once

#include <cstdint>

struct ButtonLatch {
  uint32_t held = 0;     // the buttons of the last M line
  uint32_t pressed = 0;  // buttons pressed since the last poll
  uint32_t caught = 0;   // buttons pressed before the last poll, shown until the next
};

// An M line's buttons: a bit that goes from up to down is a press to keep.
void setButtons(ButtonLatch* latch, uint32_t buttons);

// The core polls its input: the presses kept so far show until the next poll.
void pollButtons(ButtonLatch* latch);

// The buttons the core sees: held now, or pressed before the last poll.
uint32_t buttonsSeen(const ButtonLatch& latch);
