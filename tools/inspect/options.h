// The inspector's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct InspectOptions {
  std::string input;             // stream file; empty or "-" for standard input
  std::vector<std::string> run;  // with --run: the host program, then its six paths
  std::string commandsPath;      // timed command lines for --run
  uint32_t quitAfterMs = 0;      // with --run: send QUIT then; 0 never
  std::string outDir = "inspect-out";
  uint32_t pngEvery = 0;      // write every Nth frame as a PNG; 0 none
  uint32_t sheetFrames = 16;  // frames on the contact sheet; 0 no sheet
  uint32_t cellWidth = 160;   // of a sheet cell; cells are 4:3
  bool quiet = false;         // no progress line
  bool help = false;
  bool version = false;  // print the release version and stop
};

extern const char kInspectUsage[];

// Reads the arguments after the program name. False with *err on an unknown
// option, a missing or malformed value, or --run without its seven paths.
bool parseInspectArgs(const std::vector<std::string>& args, InspectOptions* options,
                      std::string* err);
