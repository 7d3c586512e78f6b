// native_host: runs one libretro core for a launcher over pipes.
#include <cstdlib>

#include "native_host/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  initProcess();
  int code = native_host::runNativeHost(argc, argv);
  // Every byte went out through unbuffered handles. A core thread may still
  // be running: leave without running static destructors (ours or the
  // core's) under its feet. _Exit skips the leak checker, so it runs here.
  checkLeaksNow();
  std::_Exit(code);
}
