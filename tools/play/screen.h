// The window: the latest picture scaled into it, black bars around, the title
// line, full screen. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

struct Screen {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  uint32_t width = 0, height = 0;  // of the picture in the texture
  std::vector<uint8_t> rgba;       // that picture, for screenshots
  double aspect = 0;               // display aspect of the picture; 0 square pixels
  bool sized = false;              // the window was fitted to the first picture
  bool fullscreen = false;
  ViewRect view;             // where the picture is, in output pixels
  std::string rendererName;  // SDL's renderer: "opengl", "software", ...
};

// Opens the window (black, titled `title`). False with *err.
bool openScreen(Screen* screen, const std::string& title, bool fullscreen, std::string* err);

// Takes a new picture (RGBA rows) and draws it. The first picture sizes the
// window to `scale` times the picture at its aspect ratio (less when that
// does not fit the screen) and centres it.
void showPicture(Screen* screen, const uint8_t* rgba, uint32_t width, uint32_t height,
                 uint32_t scale);

// Draws the current picture again (after a resize or an aspect change).
void redraw(Screen* screen);

void toggleFullscreen(Screen* screen);

void setTitle(Screen* screen, const std::string& title);

// A point in window coordinates (as mouse events give them) in output pixels
// (as the view is measured).
void windowToOutput(const Screen* screen, int x, int y, int* outX, int* outY);

void closeScreen(Screen* screen);
