/*
 * Turns decoded packets into files. takePacket counts a packet in the report, then passes pictures
 * to the PNG workers and the sheet sampler, sound to one WAV file per rate, and status messages to
 * status.jsonl. openOutputs has to run first, because it sets the options pointer the other
 * functions read; finishOutputs runs last, when the workers can be stopped and the contact sheet
 * drawn. A PNG or WAV file that fails is noted in problems and the rest carries on.
 */
#include "outputs.h"

#include <thread>

#include "out_files.h"
#include "png_file.h"

namespace {

constexpr uint32_t kSheetGap = 4;

std::string outPath(const Outputs& o, const std::string& name) {
  return joinOutPath(o.options->outDir, name);
}

void takeFrame(Outputs* o, const DecodedPacket& p) {
  // notePacket has already counted this frame, hence the minus one: the first frame has index 0,
  // and with pngEvery at 30 the frames 0, 30 and 60 are offered.
  uint64_t index = o->report.frames - 1;
  uint32_t w = p.videoWidth(), h = p.videoHeight();
  const uint8_t* pixels = p.videoPixels();
  if (o->options->pngEvery && index % o->options->pngEvery == 0 && !o->pngs.workers.empty()) {
    offerFrame(&o->pngs, index, pixels, w, h);
  }
  if (o->options->sheetFrames == 0) return;
  if (sheetWants(o->sheet, index)) {
    sheetKeep(&o->sheet,
              SheetFrame{index, w, h, std::vector<uint8_t>(pixels, pixels + size_t(w) * h * 4)});
  }
  // The newest frame is copied into the buffer the last one used: no
  // allocation per frame on the reading path.
  o->sheet.last.index = index;
  o->sheet.last.width = w;
  o->sheet.last.height = h;
  o->sheet.last.rgba.assign(pixels, pixels + size_t(w) * h * 4);
  o->sheet.hasLast = true;
}

void takeAudio(Outputs* o, const DecodedPacket& p) {
  uint32_t rate = p.audioRate();
  // A rate not met before gets an empty pointer here, so its file is opened once; a stream that
  // returns to an earlier rate continues that rate's file.
  std::unique_ptr<WavFile>& wav = o->wavs[rate];
  if (!wav) {
    wav = std::make_unique<WavFile>();
    std::string err;
    if (!openWav(outPath(*o, "audio-" + std::to_string(rate) + ".wav"), rate, wav.get(), &err)) {
      o->problems.push_back(err);
    }
  }
  // The samples start 8 bytes into the payload.
  appendWav(wav.get(), p.payload.data() + 8, p.audioFrames());
}

}  // namespace

void startPngOutput(Outputs* o, bool live) {
  if (!o->options->pngEvery) return;
  FrameWriterSettings settings;
  settings.dir = o->options->outDir;
  settings.encode = writePng;
  settings.workers = frameWorkerCount(std::thread::hardware_concurrency());
  // A few frames of slack for a worker that is briefly descheduled.
  settings.slots = settings.workers + 2;
  settings.waitWhenFull = !live;
  settings.background = live;
  startFrameWriter(&o->pngs, settings);
  o->report.pngs = true;
}

void takePacket(Outputs* o, const DecodedPacket& p, double ms) {
  uint64_t framesBefore = o->report.frames;
  // Has to come before takeFrame, which derives the frame's index from the count raised here.
  notePacket(&o->report, p, ms);
  if (p.kind == 1) takeFrame(o, p);
  if (p.kind == 2) takeAudio(o, p);
  // Flushed after each line, so the messages seen so far are in the file even when the run is cut
  // short.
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
  // The frame writer must be finished before its counts and lists are copied; until then workers
  // may still be adding to them.
  finishFrameWriter(&o->pngs);
  o->report.pngWritten = o->pngs.written.size();
  o->report.pngSkipped = o->pngs.skipped;
  o->written.insert(o->written.end(), o->pngs.written.begin(), o->pngs.written.end());
  o->problems.insert(o->problems.end(), o->pngs.problems.begin(), o->pngs.problems.end());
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
    // Cells are 4:3, rounded down: a width of 320 gives a height of 240.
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
