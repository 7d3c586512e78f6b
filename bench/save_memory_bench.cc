// The frame thread's share of keeping a game's save memory, beside the cost
// of the flushed write that the writer thread takes off it:
// - saves/check_unchanged/N: one due check of N bytes that did not change
//   (the compare with the last written copy), at the usual sizes and a big one;
// - saves/flushed_write/N: replacing the save file with N bytes (temporary
//   file, flush to the disk, rename) in the system's temporary directory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "save_memory_bench.h"
#include "saves/save_memory.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> gMemory;

void* memoryData(unsigned id) { return id == RETRO_MEMORY_SAVE_RAM ? gMemory.data() : nullptr; }
size_t memorySize(unsigned id) { return id == RETRO_MEMORY_SAVE_RAM ? gMemory.size() : 0; }
void ignoreReport(const char*, const std::string&, const std::string&) {}

std::string tempDir() {
  fs::path dir = fs::temp_directory_path() / "kesto-save-memory-bench";
  fs::create_directories(dir);
  return dir.string();
}

void benchCheckUnchanged(benchmark::State& state, size_t size) {
  gMemory.assign(size, 0x5A);
  // No file to load: the memory as it is counts as written, and every check
  // compares it in full and finds it unchanged.
  SaveMemory s;
  std::string dir = tempDir();
  openSaveMemory(&s, memoryData, memorySize, dir, dir + "/bench.bin", ignoreReport, 0);
  int64_t now = 0;
  for (auto _ : state) {
    now += kSaveMemoryCheckNanos;
    checkSaveMemory(&s, now);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  closeSaveMemory(&s);
  fs::remove_all(dir);
}

void benchFlushedWrite(benchmark::State& state, size_t size) {
  std::vector<uint8_t> bytes(size, 0x5A);
  std::string path = tempDir() + "/bench.srm";
  std::string err;
  for (auto _ : state) {
    if (!replaceFile(path, bytes.data(), bytes.size(), &err)) {
      state.SkipWithError(err.c_str());
      break;
    }
  }
  fs::remove_all(tempDir());
}

std::string sizeName(size_t size) {
  return size >= (1u << 20) ? std::to_string(size >> 20) + "MiB"
                            : std::to_string(size >> 10) + "KiB";
}

}  // namespace

void registerSaveMemoryBenchmarks() {
  for (size_t size : {size_t{8} << 10, size_t{128} << 10, size_t{8} << 20}) {
    benchmark::RegisterBenchmark(
        ("saves/check_unchanged/" + sizeName(size)).c_str(),
        [size](benchmark::State& state) { benchCheckUnchanged(state, size); });
  }
  for (size_t size : {size_t{8} << 10, size_t{128} << 10}) {
    benchmark::RegisterBenchmark(
        ("saves/flushed_write/" + sizeName(size)).c_str(),
        [size](benchmark::State& state) { benchFlushedWrite(state, size); })
        ->UseRealTime();
  }
}
