// The game's own saves: the core's battery-backed memory (save RAM) and its
// real-time-clock data, kept in <save dir>/<content name>.srm and .rtc across
// runs. Both hosts drive it the same way, from their frame thread only:
//
//   openSaveMemory   after retro_load_game, before the first retro_run
//   checkSaveMemory  once per frame; looks at the memory every few seconds
//   closeSaveMemory  at every orderly end, before retro_unload_game
//
// A file is written only when the memory differs from what was last loaded
// or written, and always by atomic replacement (replaceFile), so a failed
// write leaves the previous file whole. A flushed write costs milliseconds,
// a good part of a frame, so writes while running go to a writer thread of
// this module; it touches only its own copies of the bytes and the file.
// Failures come back through the host's report function, on the frame thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contracts/libretro.h"

// How often the running game's memory is compared with its file.
constexpr int64_t kSaveMemoryCheckNanos = 3000000000;

// Sends one failure to the launcher: operation "load" or "save", the file's
// path, and the system's text ("write <path>: No space left on device").
typedef void (*SaveMemoryReportFn)(const char* operation, const std::string& path,
                                   const std::string& text);

// One memory of the core and its file.
struct SaveMemoryRegion {
  std::string path;
  // Loaded at start (or nothing was there to load), and so written from then
  // on. A file that exists but could not be read stays false: it is left
  // alone rather than replaced by a fresh game's memory.
  bool kept = false;
  std::vector<uint8_t> saved;   // the memory as last loaded or written
  std::vector<uint8_t> failed;  // the memory whose write failed last
  bool writing = false;         // a copy is with the writer thread
};

struct SaveMemoryWriter;  // the writer thread and what it is handed

struct SaveMemory {
  RetroGetMemoryDataFn coreData = nullptr;
  RetroGetMemorySizeFn coreSize = nullptr;
  SaveMemoryReportFn report = nullptr;  // set while open
  std::string saveDir;
  SaveMemoryRegion regions[2];  // RETRO_MEMORY_SAVE_RAM, RETRO_MEMORY_RTC
  int64_t nextCheck = 0;
  std::unique_ptr<SaveMemoryWriter> writer;  // started by the first write while running

  SaveMemory();
  ~SaveMemory();  // waits for a write in progress
};

// Copies each existing file into the core's memory (a shorter file fills the
// start, a longer one is cut; the file is not changed). A missing file is a
// first run; a file that cannot be read is reported. Does nothing without a
// content path, a save directory or the core's two exports (either may be
// null); a memory with a null pointer or size 0 is skipped. `now` is
// monotonicNanos().
void openSaveMemory(SaveMemory* s, RetroGetMemoryDataFn data, RetroGetMemorySizeFn size,
                    const std::string& saveDir, const std::string& contentPath,
                    SaveMemoryReportFn report, int64_t now);

// Every kSaveMemoryCheckNanos: reports the writer's failures, and hands each
// memory that changed since its last write (and is not the copy whose write
// just failed) to the writer. Otherwise returns at once.
void checkSaveMemory(SaveMemory* s, int64_t now);

// Waits for the writer, then writes each memory that differs from its file,
// on this thread, retrying one whose last write failed. Closes `s`.
void closeSaveMemory(SaveMemory* s);
