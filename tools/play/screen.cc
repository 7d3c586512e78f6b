/*
 * Keeps one window, its renderer and one streaming texture with the latest picture. openScreen has
 * to succeed first; showPicture then uploads each picture and hands over to redraw, which works
 * out Screen::view afresh from the current output size. Mouse handling depends on that rectangle,
 * and windowToOutput converts window coordinates into its units.
 */
#include "screen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

bool openScreen(Screen* s, const std::string& title, bool fullscreen, std::string* err) {
  // Nearest-neighbour scaling: pixels stay sharp.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // The click that focuses the window is the game's too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s->fullscreen = fullscreen;
  s->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                               480, flags);
  // On failure, whatever was already created stays in *s; closeScreen can release such a
  // half-opened Screen because it tests each pointer.
  if (!s->window) {
    *err = std::string("create the window: ") + SDL_GetError();
    return false;
  }
  s->renderer = SDL_CreateRenderer(s->window, -1, 0);
  if (!s->renderer) {
    *err = std::string("create the renderer: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(s->renderer, &info) == 0 && info.name) s->rendererName = info.name;
  redraw(s);
  return true;
}

void showPicture(Screen* s, const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t scale) {
  // A texture's size is fixed when it is created, so a picture of another size needs a new one;
  // otherwise the old one is reused.
  if (!s->texture || width != s->width || height != s->height) {
    if (s->texture) SDL_DestroyTexture(s->texture);
    s->texture = SDL_CreateTexture(s->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                   int(width), int(height));
    s->width = width;
    s->height = height;
  }
  if (!s->sized && !s->fullscreen) {
    // `scale` times the picture, or the largest whole multiple that fits the screen.
    int display = SDL_GetWindowDisplayIndex(s->window);
    // These huge bounds stand when the display is unknown, so only the requested scale limits the
    // window.
    SDL_Rect bounds{0, 0, 1 << 20, 1 << 20};
    if (display >= 0) SDL_GetDisplayUsableBounds(display, &bounds);
    // Capping the height makes fitPicture stop at `scale`: a 320x240 picture at scale 3 on a
    // 1920x1040 area is fitted into 1920x720 and gives 960x720.
    ViewRect v =
        fitPicture(width, height, s->aspect, bounds.w, std::min(bounds.h, int(height * scale)));
    SDL_SetWindowSize(s->window, v.w, v.h);
    SDL_SetWindowPosition(s->window, int(SDL_WINDOWPOS_CENTERED_DISPLAY(std::max(display, 0))),
                          int(SDL_WINDOWPOS_CENTERED_DISPLAY(std::max(display, 0))));
    s->sized = true;
  }
  s->rgba.assign(rgba, rgba + size_t(width) * height * 4);
  if (s->texture) SDL_UpdateTexture(s->texture, nullptr, rgba, int(width * 4));
  redraw(s);
}

void redraw(Screen* s) {
  int outW = 0, outH = 0;
  // With high DPI the output can have more pixels than the window has units, so the view is
  // measured in output pixels.
  SDL_GetRendererOutputSize(s->renderer, &outW, &outH);
  SDL_SetRenderDrawColor(s->renderer, 0, 0, 0, 255);
  SDL_RenderClear(s->renderer);
  if (s->texture) {
    s->view = fitPicture(s->width, s->height, s->aspect, outW, outH);
    SDL_Rect dst{s->view.x, s->view.y, s->view.w, s->view.h};
    SDL_RenderCopy(s->renderer, s->texture, nullptr, &dst);
  }
  SDL_RenderPresent(s->renderer);
}

void toggleFullscreen(Screen* s) {
  s->fullscreen = !s->fullscreen;
  SDL_SetWindowFullscreen(s->window, s->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  redraw(s);
}

void setTitle(Screen* s, const std::string& title) { SDL_SetWindowTitle(s->window, title.c_str()); }

void windowToOutput(const Screen* s, int x, int y, int* outX, int* outY) {
  // With a 640 wide window and a 1280 wide output, x = 100 becomes 200.
  int winW = 0, winH = 0, outW = 0, outH = 0;
  SDL_GetWindowSize(s->window, &winW, &winH);
  SDL_GetRendererOutputSize(s->renderer, &outW, &outH);
  *outX = winW > 0 ? int(std::floor(double(x) * outW / winW)) : x;
  *outY = winH > 0 ? int(std::floor(double(y) * outH / winH)) : y;
}

void closeScreen(Screen* s) {
  // Children go first: the texture belongs to the renderer, and the renderer draws into the
  // window.
  if (s->texture) SDL_DestroyTexture(s->texture);
  if (s->renderer) SDL_DestroyRenderer(s->renderer);
  if (s->window) SDL_DestroyWindow(s->window);
  *s = Screen{};
}
