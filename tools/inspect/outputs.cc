#include "outputs.h"

#include <cstdio>

#include "out_files.h"
#include "png_file.h"

namespace {

constexpr uint32_t kSheetGap = 4;

std::string outPath(const Outputs& o, const std::string& name) {
  return joinOutPath(o.options->outDir, name);
}

void takeFrame(Outputs* o, const DecodedPacket& p) {
  uint64_t index = o->report.frames - 1;
  uint32_t w = p.videoWidth(), h = p.videoHeight();
  std::string err;
  if (o->options->pngEvery && index % o->options->pngEvery == 0) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(index));
    std::string path = outPath(*o, name);
    if (writePng(path, p.videoPixels(), w, h, &err)) {
      o->written.push_back(path);
    } else {
      o->problems.push_back(err);
    }
  }
  if (o->options->sheetFrames == 0) return;
  SheetFrame frame{index, w, h, std::vector<uint8_t>(p.videoPixels(), p.videoPixels() + size_t(w) * h * 4)};
  if (sheetWants(o->sheet, index)) sheetKeep(&o->sheet, frame);
  o->sheet.last = std::move(frame);
  o->sheet.hasLast = true;
}

void takeAudio(Outputs* o, const DecodedPacket& p) {
  uint32_t rate = p.audioRate();
  std::unique_ptr<WavFile>& wav = o->wavs[rate];
  if (!wav) {
    wav = std::make_unique<WavFile>();
    std::string err;
    if (!openWav(outPath(*o, "audio-" + std::to_string(rate) + ".wav"), rate, wav.get(), &err)) {
      o->problems.push_back(err);
    }
  }
  appendWav(wav.get(), p.payload.data() + 8, p.audioFrames());
}

}  // namespace

void takePacket(Outputs* o, const DecodedPacket& p, double ms) {
  uint64_t framesBefore = o->report.frames;
  notePacket(&o->report, p, ms);
  if (p.kind == 1) takeFrame(o, p);
  if (p.kind == 2) takeAudio(o, p);
  if (p.kind == 3) o->statusFile << statusJsonLine(p, ms, framesBefore) << std::flush;
}

bool openOutputs(Outputs* o, const InspectOptions* options, std::string* err) {
  o->options = options;
  o->sheet.limit = options->sheetFrames;
  std::string path = outPath(*o, "status.jsonl");
  o->statusFile.open(pathOf(path), std::ios::binary | std::ios::trunc);
  if (!o->statusFile) {
    *err = "open " + path + ": failed";
    return false;
  }
  o->written.push_back(path);
  return true;
}

void finishOutputs(Outputs* o) {
  o->statusFile.close();
  std::string err;
  for (auto& [rate, wav] : o->wavs) {
    if (closeWav(wav.get(), &err)) {
      o->written.push_back(wav->path);
    } else {
      o->problems.push_back(err);
    }
  }
  std::vector<const SheetFrame*> picks = sheetPicks(o->sheet);
  if (!picks.empty()) {
    uint32_t cellW = o->options->cellWidth, cellH = o->options->cellWidth * 3 / 4;
    SheetLayout layout;
    std::vector<uint8_t> sheet = renderSheet(picks, cellW, cellH, kSheetGap, &layout);
    std::string path = outPath(*o, "contact-sheet.png");
    if (writePng(path, sheet.data(), layout.width, layout.height, &err)) {
      o->written.push_back(path);
    } else {
      o->problems.push_back(err);
    }
  }
}

