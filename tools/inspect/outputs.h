// What the inspector writes while a stream goes by: PNG frames, the frames
// kept for the contact sheet, one WAV file per sample rate and the status
// lines, next to the report the summary is made from.
#pragma once

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "decoder/packet_decoder.h"
#include "frame_writer.h"
#include "options.h"
#include "stream_report.h"
#include "wav_file.h"

struct Outputs {
  const InspectOptions* options = nullptr;
  StreamReport report;
  SheetSampler sheet;
  FrameWriter pngs;  // started by startPngOutput when PNGs are wanted
  std::map<uint32_t, std::unique_ptr<WavFile>> wavs;  // by sample rate
  std::ofstream statusFile;
  std::vector<std::string> written;   // files, for the closing list
  std::vector<std::string> problems;  // files that could not be written
};

// Opens the status file in the output directory. False with *err.
bool openOutputs(Outputs* outputs, const InspectOptions* options, std::string* err);

// Starts the PNG workers when --png-every asks for frames. `live`: the
// stream comes from a running host, so frames the workers cannot keep up
// with are left out; from a file every wanted frame is written.
void startPngOutput(Outputs* outputs, bool live);

// Notes one packet that arrived `ms` after the start and writes what it adds.
void takePacket(Outputs* outputs, const DecodedPacket& packet, double ms);

// Writes the PNG frames still queued, closes the sound and status files and
// writes the contact sheet; the report then holds the PNG counts.
void finishOutputs(Outputs* outputs);
