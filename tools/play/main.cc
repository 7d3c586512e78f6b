// kesto_play: a window for one libretro core. It starts core_host (or
// native_host) from its own directory, reads the host's packet stream on a
// thread, shows the latest picture, plays the sound through a small paced
// queue, turns keyboard and mouse events into command lines, and ends the
// host cleanly when the window closes. The worked example of a launcher.
#include <SDL.h>

#include <cstdio>

#include "decoder/status_reader.h"
#include "kesto_version.h"
#include "out_files.h"
#include "platform/platform.h"
#include "player.h"

namespace {

// How long a host gets to end after QUIT before it is stopped.
constexpr int kQuitWaitMs = 3000;
// Standard error the player keeps for its error report.
constexpr size_t kStderrKeep = 64 * 1024;
constexpr size_t kStderrReportLines = 10;

Player player;

void printLine(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// The terminal always; a message box too when there is a window system.
void reportError(Player* p, const std::string& text) {
  std::fprintf(stderr, "kesto_play: %s\n", text.c_str());
  // Without a display the box cannot open; the terminal has the text.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "kesto_play", text.c_str(), p->screen.window);
}

void applyStatus(Player* p, const std::string& text) {
  printLine("status " + text);
  StatusMessage status;
  std::string err;
  // One that does not read (core_host's empty message) has nothing to apply;
  // the line above shows it as it came.
  if (!readStatusMessage(text, &status, &err)) return;
  const std::string state = stringField(status, "state");
  if (state == "core") {
    // core_host names the library; native_host's message is the core's identity.
    const std::string library = stringField(status, "library");
    p->coreName = !library.empty() ? library : stringField(status, "message");
    updateTitle(p, true);
  } else if (state == "av" || state == "geometry") {
    p->screen.aspect = numberField(status, "aspect", 0);
    redraw(&p->screen);
  } else if (state == "error") {
    p->errorMessage = stringField(status, "message");
  }
}

// Takes what the stream reader gathered. Returns true once the stream ended.
bool applyNews(Player* p) {
  StreamNews news;
  takeStreamNews(&p->reader, &news);
  for (const std::string& s : news.statuses) applyStatus(p, s);
  for (const std::string& n : news.notes) printLine(n);
  for (const std::string& w : news.warnings) std::fprintf(stderr, "kesto_play: %s\n", w.c_str());
  p->framesSkipped += news.framesSkipped;
  if (news.hasFrame) {
    showPicture(&p->screen, news.frame.videoPixels(), news.frame.videoWidth(),
                news.frame.videoHeight(), p->options.scale);
    returnFrame(&p->reader, &news.frame);
    ++p->framesShown;
    flushMouse(p);
  }
  if (!news.streamError.empty()) {
    // Nothing after the fault can be trusted: the player ends, and the host with it.
    reportError(p, "the host's output is not a packet stream: " + news.streamError);
    p->quitting = p->streamBroken = true;
  }
  return news.ended;
}

void handleWindowEvent(Player* p, const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED: redraw(&p->screen); break;
    case SDL_WINDOWEVENT_LEAVE:
      p->mouse.pointer.inside = false;
      p->mouse.pending = true;
      break;
    default: break;
  }
}

// Handles one event; returns true once the stream has ended.
bool dispatch(Player* p, const SDL_Event& e) {
  if (e.type == p->reader.wakeEvent) return applyNews(p);
  if (e.type == SDL_QUIT)
    p->quitting = true;
  else if (e.type == SDL_WINDOWEVENT)
    handleWindowEvent(p, e.window);
  else
    handleInput(p, e);
  return false;
}

// Ends the host (asking first when it still runs), reads the last of its
// stream and reports how it ended. The program's exit code.
int finish(Player* p, bool streamEnded) {
  if (!streamEnded) {
    pauseStreamReader(&p->reader, false);
    sendLine(&p->host, "QUIT");
  }
  int code = -1;
  bool byItself = endHost(&p->host, kQuitWaitMs, &code);
  joinStreamReader(&p->reader);
  releaseHost(&p->host);
  applyNews(p);  // the last status messages
  SoundStats sound = soundStats(&p->reader);
  char stats[160];
  std::snprintf(stats, sizeof stats,
                "pictures shown %llu, dropped %llu; sound frames padded %llu, dropped %llu",
                static_cast<unsigned long long>(p->framesShown),
                static_cast<unsigned long long>(p->framesSkipped),
                static_cast<unsigned long long>(sound.padded),
                static_cast<unsigned long long>(sound.dropped));
  printLine(stats);
  printLine("host ended: exit code " + std::to_string(code));
  if (byItself && code == 0) return p->streamBroken ? 1 : 0;

  std::string text;
  if (!byItself) {
    text =
        "the host did not end within " + std::to_string(kQuitWaitMs / 1000) + " s and was stopped";
  } else {
    text = std::string("the host ") + (streamEnded ? "ended early" : "ended") + " with exit code " +
           std::to_string(code);
  }
  if (!p->errorMessage.empty()) text += "\n" + p->errorMessage;
  std::vector<std::string> lines = lastLines(hostStderr(&p->host), kStderrReportLines);
  if (!lines.empty()) {
    text += "\nlast lines of its standard error:";
    for (const std::string& l : lines) text += "\n  " + l;
  }
  reportError(p, text);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Player* p = &player;
  std::string err;
  if (!parsePlayArgs(std::vector<std::string>(argv + 1, argv + argc), &p->options, &err)) {
    std::fprintf(stderr, "kesto_play: %s\n%s", err.c_str(), kPlayUsage);
    return 2;
  }
  if (p->options.help) {
    std::fputs(kPlayUsage, stdout);
    return 0;
  }
  if (p->options.version) {
    std::printf("kesto_play %s\n", kKestoVersion);
    return 0;
  }
  if (!playDirectories(p->options, userDataDirectory(), &p->dirs, &err)) {
    std::fprintf(stderr, "kesto_play: %s\n", err.c_str());
    return 2;
  }
  for (size_t i = p->options.dirs.size(); i < p->dirs.size(); ++i) {
    if (!makeOutDir(p->dirs[i], &err)) {
      std::fprintf(stderr, "kesto_play: %s\n", err.c_str());
      return 2;
    }
  }
  p->stem = playStem(p->options);

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
    // Pictures without sound beat nothing.
    std::fprintf(stderr, "kesto_play: no sound: %s\n", SDL_GetError());
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "kesto_play: no window: %s\n", SDL_GetError());
      return 3;
    }
  }
  if (!openScreen(&p->screen, "kesto_play", p->options.fullscreen, &err)) {
    std::fprintf(stderr, "kesto_play: no window: %s\n", err.c_str());
    SDL_Quit();
    return 3;
  }
  printLine(kPlayKeysLine);
  printLine("renderer " + p->screen.rendererName);

  std::string program = joinOutPath(
      executableDirectory(),
      std::string(p->options.native ? "native_host" : "core_host") + executableSuffix());
  std::vector<std::string> hostArgs{p->options.core, p->options.content};
  hostArgs.insert(hostArgs.end(), p->dirs.begin(), p->dirs.end());
  if (!launchHost(HostStart{program, hostArgs, {}, kStderrKeep}, &p->host, &err)) {
    reportError(p, "cannot start the host: " + err);
    closeScreen(&p->screen);
    SDL_Quit();
    return 1;
  }
  startStreamReader(&p->reader, &p->host, SDL_RegisterEvents(1));

  bool ended = false;
  while (!ended && !p->quitting) {
    SDL_Event e;
    // The timeout keeps the statistics in the title bar moving when nothing else does.
    if (SDL_WaitEventTimeout(&e, 250)) {
      ended = dispatch(p, e);
      while (!ended && !p->quitting && SDL_PollEvent(&e)) ended = dispatch(p, e);
    }
    updateTitle(p, false);
  }
  int code = finish(p, ended);
  closeScreen(&p->screen);
  SDL_Quit();
  return code;
}
