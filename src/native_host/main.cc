// native_host: runs one libretro core for a launcher over pipes.
#include "native_host/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  initProcess();
  return runNativeHost(argc, argv);
}
