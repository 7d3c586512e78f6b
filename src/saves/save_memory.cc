#include "saves/save_memory.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "contracts/save_path.h"
#include "platform/platform.h"

struct SaveMemoryWriter {
  struct Write {
    size_t region = 0;
    std::string path;
    std::vector<uint8_t> bytes;
    bool ok = false;
    std::string err;
  };
  std::mutex lock;
  std::condition_variable wake;
  std::vector<Write> queued;  // guarded by lock
  std::vector<Write> done;    // guarded by lock
  bool stopping = false;      // guarded by lock
  std::thread thread;
};

namespace {

constexpr unsigned kIds[2] = {RETRO_MEMORY_SAVE_RAM, RETRO_MEMORY_RTC};
constexpr const char* kExtensions[2] = {".srm", ".rtc"};

// The core's memory as it is now: null when it has none at the moment.
uint8_t* memoryOf(const SaveMemory& s, size_t region, size_t* size) {
  *size = s.coreSize(kIds[region]);
  void* data = s.coreData(kIds[region]);
  return *size > 0 ? static_cast<uint8_t*>(data) : nullptr;
}

bool sameBytes(const uint8_t* data, size_t size, const std::vector<uint8_t>& bytes) {
  return bytes.size() == size && memcmp(data, bytes.data(), size) == 0;
}

// A launcher may hand over a save directory that does not exist yet; a
// failure to make it shows up as the write's own error.
bool writeSaveFile(const std::string& saveDir, const std::string& path,
                   const std::vector<uint8_t>& bytes, std::string* err) {
  std::string ignored;
  createDirectories(saveDir, &ignored);
  return replaceFile(path, bytes.data(), bytes.size(), err);
}

void writerLoop(SaveMemoryWriter* w, std::string saveDir) {
  std::unique_lock<std::mutex> held(w->lock);
  for (;;) {
    w->wake.wait(held, [w] { return w->stopping || !w->queued.empty(); });
    if (w->queued.empty()) return;  // stopping, and every write is done
    SaveMemoryWriter::Write write = std::move(w->queued.front());
    w->queued.erase(w->queued.begin());
    held.unlock();
    write.ok = writeSaveFile(saveDir, write.path, write.bytes, &write.err);
    held.lock();
    w->done.push_back(std::move(write));
  }
}

void finished(SaveMemory* s, size_t region, std::vector<uint8_t> bytes, bool ok,
              const std::string& err) {
  SaveMemoryRegion& r = s->regions[region];
  if (ok) {
    r.saved = std::move(bytes);
    r.failed.clear();
  } else {
    r.failed = std::move(bytes);
    s->report("save", r.path, err);
  }
}

// Takes the writer's finished writes, in the order they were made.
void collectWrites(SaveMemory* s) {
  if (!s->writer) return;
  std::vector<SaveMemoryWriter::Write> done;
  {
    std::lock_guard<std::mutex> held(s->writer->lock);
    done.swap(s->writer->done);
  }
  for (SaveMemoryWriter::Write& write : done) {
    s->regions[write.region].writing = false;
    finished(s, write.region, std::move(write.bytes), write.ok, write.err);
  }
}

// The writer thread, started on first use. False when no thread can be made.
bool startWriter(SaveMemory* s) {
  if (!s->writer) s->writer = std::make_unique<SaveMemoryWriter>();
  if (s->writer->thread.joinable()) return true;
  try {
    s->writer->thread = std::thread(writerLoop, s->writer.get(), s->saveDir);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void stopWriter(SaveMemoryWriter* w) {
  if (!w->thread.joinable()) return;
  {
    std::lock_guard<std::mutex> held(w->lock);
    w->stopping = true;
  }
  w->wake.notify_one();
  w->thread.join();
}

}  // namespace

SaveMemory::SaveMemory() = default;

SaveMemory::~SaveMemory() {
  if (writer) stopWriter(writer.get());
}

void openSaveMemory(SaveMemory* s, RetroGetMemoryDataFn data, RetroGetMemorySizeFn size,
                    const std::string& saveDir, const std::string& contentPath,
                    SaveMemoryReportFn report, int64_t now) {
  if (!data || !size) return;
  s->coreData = data;
  s->coreSize = size;
  s->report = report;
  s->saveDir = saveDir;
  s->nextCheck = now + kSaveMemoryCheckNanos;
  for (size_t i = 0; i < 2; ++i) {
    SaveMemoryRegion& r = s->regions[i];
    r.path = savePath(saveDir, contentPath, kExtensions[i]);
    if (r.path.empty()) continue;
    size_t memorySize = 0;
    uint8_t* memory = memoryOf(*s, i, &memorySize);
    if (!memory) continue;
    std::vector<uint8_t> file;
    std::string err;
    if (readWholeFile(r.path, &file, &err)) {
      if (!file.empty()) memcpy(memory, file.data(), std::min(file.size(), memorySize));
    } else if (existsOnDisk(r.path)) {
      report("load", r.path, err);
      continue;
    }
    r.saved.assign(memory, memory + memorySize);
    r.kept = true;
  }
}

void checkSaveMemory(SaveMemory* s, int64_t now) {
  if (!s->report || now < s->nextCheck) return;
  s->nextCheck = now + kSaveMemoryCheckNanos;
  collectWrites(s);
  for (size_t i = 0; i < 2; ++i) {
    SaveMemoryRegion& r = s->regions[i];
    if (!r.kept || r.writing) continue;
    size_t size = 0;
    const uint8_t* memory = memoryOf(*s, i, &size);
    // The whole memory is compared: a few microseconds for the usual
    // 8 to 128 KiB, once per check.
    if (!memory || sameBytes(memory, size, r.saved) || sameBytes(memory, size, r.failed)) continue;
    std::vector<uint8_t> bytes(memory, memory + size);
    if (!startWriter(s)) {
      // Out of threads: better a slow frame than a lost save.
      std::string err;
      bool ok = writeSaveFile(s->saveDir, r.path, bytes, &err);
      finished(s, i, std::move(bytes), ok, err);
      continue;
    }
    SaveMemoryWriter::Write write;
    write.region = i;
    write.path = r.path;
    write.bytes = std::move(bytes);
    {
      std::lock_guard<std::mutex> held(s->writer->lock);
      s->writer->queued.push_back(std::move(write));
    }
    r.writing = true;
    s->writer->wake.notify_one();
  }
}

void closeSaveMemory(SaveMemory* s) {
  if (!s->report) return;
  if (s->writer) stopWriter(s->writer.get());
  collectWrites(s);
  s->writer.reset();
  for (size_t i = 0; i < 2; ++i) {
    SaveMemoryRegion& r = s->regions[i];
    if (!r.kept) continue;
    size_t size = 0;
    const uint8_t* memory = memoryOf(*s, i, &size);
    if (!memory || sameBytes(memory, size, r.saved)) continue;
    // The last chance: a copy whose write failed while running is tried again.
    std::vector<uint8_t> bytes(memory, memory + size);
    std::string err;
    bool ok = writeSaveFile(s->saveDir, r.path, bytes, &err);
    finished(s, i, std::move(bytes), ok, err);
  }
  s->report = nullptr;
}
