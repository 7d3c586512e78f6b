/*
 * Names the save-state slot file and the screenshots, both in the same directory, and keeps the
 * window title current. Screenshots come from the pixel copy that showPicture leaves in
 * Screen::rgba, so nothing is read back from the renderer. The title joins counters kept in Player
 * with the sound figures the reader thread publishes under its lock, and unless forced it is
 * rebuilt at most twice a second.
 */
#include "player.h"

#include <SDL.h>

#include <cstdio>

#include "out_files.h"
#include "png_file.h"

std::string slotPath(const Player& p) { return joinOutPath(p.dirs[1], p.stem + ".state"); }

void takeScreenshot(Player* p) {
  const Screen& s = p->screen;
  if (s.rgba.empty()) {
    std::printf("screenshot: no picture yet\n");
    std::fflush(stdout);
    return;
  }
  std::string err;
  if (!makeOutDir(p->dirs[1], &err)) {
    std::fprintf(stderr, "kesto_play: screenshot: %s\n", err.c_str());
    return;
  }
  // The first free number, so earlier screenshots stay.
  std::string path;
  for (int n = 1; n < 100000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "-%03d.png", n);
    path = joinOutPath(p->dirs[1], p->stem + name);
    std::error_code ec;
    if (!std::filesystem::exists(pathOf(path), ec)) break;
  }
  if (!writePng(path, s.rgba.data(), s.width, s.height, &err)) {
    std::fprintf(stderr, "kesto_play: screenshot: %s\n", err.c_str());
    return;
  }
  std::printf("screenshot %s\n", path.c_str());
  std::fflush(stdout);
}

void updateTitle(Player* p, bool force) {
  uint64_t now = SDL_GetTicks64();
  if (!force && now - p->statsAt < 500) return;
  if (now - p->statsAt >= 500) {
    // 30 pictures in 500 ms give 30 * 1000 / 500 = 60 fps. A forced update inside the interval
    // skips this step and shows the previous rate again, so a span of a few milliseconds, or zero,
    // is never divided by.
    p->fpsShown = double(p->framesShown - p->statsFrames) * 1000.0 / double(now - p->statsAt);
    p->statsFrames = p->framesShown;
    p->statsAt = now;
  }
  std::string title = "kesto_play";
  if (!p->coreName.empty()) title += " - " + p->coreName;
  if (p->showStats) {
    char stats[128];
    std::snprintf(stats, sizeof stats, " - %.1f fps, sound %.0f ms, %llu dropped", p->fpsShown,
                  soundStats(&p->reader).queueMs,
                  static_cast<unsigned long long>(p->framesSkipped));
    title += stats;
  }
  if (p->captured) title += " - mouse captured (Ctrl+F10)";
  if (p->paused) title += " - paused";
  setTitle(&p->screen, title);
}
