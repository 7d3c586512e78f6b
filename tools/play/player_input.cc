// Keyboard and mouse: the player's own keys, and everything else as K and M
// lines for the host.
#include <SDL.h>

#include <cstdio>

#include "contracts/utf8.h"
#include "key_map.h"
#include "player.h"

namespace {

void send(Player* p, const std::string& line) {
  // A host that stopped reading has ended or is ending; the stream's end
  // tells the rest.
  sendLine(&p->host, line);
}

// Text typed without a key of its own (an input method, a compose key): each
// character as a press and release of the unknown key.
void sendText(Player* p, std::string_view text, uint16_t modifiers) {
  while (!text.empty()) {
    uint32_t cp = 0;
    size_t n = decodeUtf8(text, &cp);
    if (n == 0)
      n = 1;  // SDL gives UTF-8; a stray byte is skipped
    else {
      send(p, keyLine(0, true, cp, modifiers));
      send(p, keyLine(0, false, 0, modifiers));
    }
    text.remove_prefix(n);
  }
}

void runPlayerKey(Player* p, PlayerKey key) {
  switch (key) {
    case PlayerKey::kFullscreen: toggleFullscreen(&p->screen); break;
    case PlayerKey::kScreenshot: takeScreenshot(p); break;
    case PlayerKey::kPause:
      p->paused = !p->paused;
      pauseStreamReader(&p->reader, p->paused);
      updateTitle(p, true);
      break;
    case PlayerKey::kSave:
    case PlayerKey::kLoad:
      send(p, (key == PlayerKey::kSave ? "STATE_SAVE " : "STATE_LOAD ") + slotPath(*p));
      break;
    case PlayerKey::kReset: send(p, "RESET"); break;
    case PlayerKey::kCapture:
      p->captured = !p->captured;
      SDL_SetRelativeMouseMode(p->captured ? SDL_TRUE : SDL_FALSE);
      updateTitle(p, true);
      break;
    case PlayerKey::kStats:
      p->showStats = !p->showStats;
      updateTitle(p, true);
      break;
    case PlayerKey::kQuit: p->quitting = true; break;
    case PlayerKey::kNone: break;
  }
}

void handleKey(Player* p, const SDL_KeyboardEvent& k) {
  bool down = k.type == SDL_KEYDOWN;
  int32_t sym = k.keysym.sym;
  if (down && !k.repeat) {
    PlayerKey key = playerKeyOf(sym, k.keysym.mod);
    // native_host keeps no states: Ctrl+F5 and Ctrl+F9 belong to the game
    // (Ctrl+F5 opens ScummVM's menu, where its own saves are).
    if (p->options.native && (key == PlayerKey::kSave || key == PlayerKey::kLoad))
      key = PlayerKey::kNone;
    if (key != PlayerKey::kNone) {
      p->swallowedKeys.insert(sym);
      runPlayerKey(p, key);
      return;
    }
  }
  if (p->swallowedKeys.count(sym)) {
    if (!down) p->swallowedKeys.erase(sym);
    return;
  }
  if (p->paused) return;  // the host is held; its input would only pile up
  uint16_t modifiers = retroModifiersOf(k.keysym.mod);
  uint32_t character = 0;
  std::string rest;
  if (down) {
    // SDL queues the text a key typed right behind the key itself.
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        next.type == SDL_TEXTINPUT) {
      SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
      std::string_view text = next.text.text;
      size_t n = decodeUtf8(text, &character);
      if (n == 0)
        character = 0;
      else
        rest = text.substr(n);
    }
  }
  send(p, keyLine(retroKeyOf(sym), down, character, modifiers));
  if (!rest.empty()) sendText(p, rest, modifiers);
}

uint32_t buttonBit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

void movePointer(Player* p, int x, int y) {
  int ox = 0, oy = 0;
  windowToOutput(&p->screen, x, y, &ox, &oy);
  p->mouse.pointer = pointerAt(p->screen.view, p->screen.width, p->screen.height, ox, oy);
}

}  // namespace

bool handleInput(Player* p, const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: handleKey(p, e.key); return true;
    case SDL_TEXTINPUT:
      // Text that no key event took with it.
      if (!p->paused) sendText(p, e.text.text, retroModifiersOf(uint16_t(SDL_GetModState())));
      return true;
    case SDL_MOUSEMOTION: {
      if (p->paused) return true;
      int ox = 0, oy = 0, dx = 0, dy = 0;
      windowToOutput(&p->screen, e.motion.xrel, e.motion.yrel, &ox, &oy);
      scaleMotion(&p->motion, p->screen.view, p->screen.width, p->screen.height, ox, oy, &dx, &dy);
      p->mouse.dx += dx;
      p->mouse.dy += dy;
      // A captured mouse has no place on the picture: the pointer stays where it was.
      if (!p->captured) movePointer(p, e.motion.x, e.motion.y);
      p->mouse.pending = true;
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (p->paused) return true;
      uint32_t bit = buttonBit(e.button.button);
      if (!bit) return true;
      if (!p->captured) movePointer(p, e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN)
        p->mouse.buttons |= bit;
      else
        p->mouse.buttons &= ~bit;
      // A button change goes out at once, with the motion gathered before it.
      send(p, takeMouseLine(&p->mouse));
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (p->paused) return true;
      int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      p->mouse.wheel += steps;
      p->mouse.pending = steps != 0 || p->mouse.pending;
      return true;
    }
    default: return false;
  }
}

void flushMouse(Player* p) {
  if (p->mouse.pending && !p->paused) send(p, takeMouseLine(&p->mouse));
}
