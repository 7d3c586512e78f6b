// The process-wide state of native_host: one instance, `host`, shared by every
// file of the program. It is used on the thread that runs the core, so
// nothing here is locked; the packet stream, which a core's own threads may
// write to as well (its sound), takes a lock of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "common/packet_stream.h"
#include "contracts/button_latch.h"
#include "contracts/core_option.h"
#include "contracts/libretro.h"
#include "contracts/line_splitter.h"
#include "platform/platform.h"
#include "saves/save_memory.h"

namespace native_host {

// The core exports still called after start-up.
struct CoreCalls {
  void (*run)() = nullptr;
  void (*reset)() = nullptr;
  void (*unloadGame)() = nullptr;
  void (*deinit)() = nullptr;
};

constexpr size_t kCommandLineCapacity = 8191;  // a line and its LF

struct ReaderState {
  LineSplitter lines{kCommandLineCapacity};
};

struct InputState {
  // Written by the command reader.
  int32_t pendingDx = 0;
  int32_t pendingDy = 0;
  int32_t pendingWheel = 0;
  // Bit 0 left (also the pointer's press), 1 right, 2 middle; a press stays
  // down for the next poll even when released before it.
  ButtonLatch buttons;
  int32_t pointerX = 0;
  int32_t pointerY = 0;
  uint8_t pointerInside = 0;
  uint32_t mouseLineCount = 0;
  uint8_t keyState[65536] = {};
  // Written by the input callbacks.
  int32_t frameDx = 0;
  int32_t frameDy = 0;
  int32_t frameWheel = 0;
  uint32_t pollCount = 0;
  bool mouseQueried = false;
  bool pointerQueried = false;
  bool analogFallbackLogged = false;
  uint64_t queryLogged[8] = {};  // per device type, the ids already reported
};

// Converted rows gather here and go out in one write per block, so a frame
// costs a few system calls and memory stays the same whatever its height.
// It holds at least one row of the widest frame (8192 * 4 bytes).
constexpr size_t kVideoStagingSize = 1024 * 1024;

constexpr int32_t kSampleBufferValues = 2048;

struct NativeHost {
  // Packets go through common/packet_stream.h, opened on the original
  // standard output; the log is written here.
  FileHandle logOut;
  FileHandle commandIn;
  // How log bytes leave the process; unit tests record them instead.
  StreamWriteFn write = writeStream;

  // Copies of the arguments; the core may keep these pointers until exit.
  std::string corePath;
  std::string systemDir;
  std::string saveDir;
  std::string assetsDir;
  std::string playlistDir;
  std::string userName = "KESTO";

  double frameRate = 60.0;
  double sampleRate = 48000.0;
  int running = 1;
  // A RESET read inside the core's input poll waits here until retro_run has
  // returned: a core is not made to be reset from inside its own frame.
  bool resetPending = false;
  int isScummVM = 0;
  unsigned pixelFormat = 0;
  RetroKeyboardEventFn keyboardCallback = nullptr;
  CoreCalls core;

  uint32_t envCallCounts[256] = {};

  // The core's latest option declaration and the launcher's values for it
  // (variables.h); every value handed to the core is kept in optionCopies
  // until the process ends, as the core may keep the pointer.
  OptionCatalogue options;
  std::set<std::string> optionCopies;

  int16_t sampleBuffer[kSampleBufferValues] = {};
  int32_t sampleCount = 0;

  uint8_t videoStaging[kVideoStagingSize];

  ReaderState reader;
  InputState input;

  // The game's save RAM and clock files.
  SaveMemory saveMemory;
};

extern NativeHost host;

// Puts `host` back to its start values (unit tests run many cases in one process).
void resetHostState();

}  // namespace native_host
