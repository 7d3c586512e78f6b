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
#include "options.h"
#include "stream_report.h"
#include "wav_file.h"

struct Outputs {
  const InspectOptions* options = nullptr;
  StreamReport report;
  SheetSampler sheet;
  std::map<uint32_t, std::unique_ptr<WavFile>> wavs;  // by sample rate
  std::ofstream statusFile;
  std::vector<std::string> written;   // files, for the closing list
  std::vector<std::string> problems;  // files that could not be written
};

// Opens the status file in the output directory. False with *err.
bool openOutputs(Outputs* outputs, const InspectOptions* options, std::string* err);

// Notes one packet that arrived `ms` after the start and writes what it adds.
void takePacket(Outputs* outputs, const DecodedPacket& packet, double ms);

// Closes the sound and status files and writes the contact sheet.
void finishOutputs(Outputs* outputs);
