/*
 * Turns the argument list into InspectOptions in one pass from left to right, then checks the
 * combinations that depend on the whole list, so options may come in any order. Helpers inside the
 * loop fetch an option's value and move the index past it. The first fault ends parsing with a
 * message in *err, and fields set before it keep their new values.
 */
#include "options.h"

const char kInspectUsage[] =
    "usage: kesto_inspect [options] [STREAM | -]\n"
    "       kesto_inspect [options] --run HOST CORE CONTENT SYSTEM SAVE ASSETS PLAYLIST\n"
    "Reads a host's packet stream (a file, standard input, or a host it starts)\n"
    "and writes frames, sound, status lines and a summary.\n"
    "  --out DIR          output directory (default inspect-out)\n"
    "  --png-every N      write every Nth frame as a PNG (default 0: none)\n"
    "  --sheet N          frames on the contact sheet (default 16; 0: no sheet)\n"
    "  --cell-width W     width of a contact sheet cell (default 160)\n"
    "  --commands FILE    with --run: lines \"MS COMMAND\" written to the host at MS\n"
    "  --quit-after MS    with --run: write QUIT at MS\n"
    "  --quiet            no progress line on standard error\n"
    "  --version          print the version and exit\n"
    "Exit: 0 a clean stream (and a host that exited 0), 1 not a packet stream,\n"
    "2 a usage or file error, 3 a host that failed to start, failed or was killed.\n";

namespace {

// Accepts decimal digits only. The limit of 9 characters keeps the largest value, 999999999,
// within 32 bits, so v cannot wrap. *out is left alone on failure.
bool parseCount(const std::string& text, uint32_t* out) {
  if (text.empty() || text.size() > 9) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  *out = v;
  return true;
}

}  // namespace

bool parseInspectArgs(const std::vector<std::string>& args, InspectOptions* o, std::string* err) {
  bool haveInput = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as it stands, even one starting with '-'. a is bound to the option's
    // own element, so it still names the option after ++i.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        *err = a + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    auto number = [&](uint32_t* out) {
      std::string text;
      if (!value(&text)) return false;
      if (!parseCount(text, out)) {
        *err = a + ": not a number: " + text;
        return false;
      }
      return true;
    };
    bool ok = true;
    if (a == "--help" || a == "-h") {
      o->help = true;
    } else if (a == "--version") {
      o->version = true;
    } else if (a == "--quiet") {
      o->quiet = true;
    } else if (a == "--out") {
      ok = value(&o->outDir);
    } else if (a == "--commands") {
      ok = value(&o->commandsPath);
    } else if (a == "--png-every") {
      ok = number(&o->pngEvery);
    } else if (a == "--sheet") {
      ok = number(&o->sheetFrames);
    } else if (a == "--cell-width") {
      ok = number(&o->cellWidth);
      if (ok && (o->cellWidth < 8 || o->cellWidth > 4096)) {
        *err = "--cell-width: from 8 to 4096";
        ok = false;
      }
    } else if (a == "--quit-after") {
      ok = number(&o->quitAfterMs);
    } else if (a == "--run") {
      if (args.size() - i - 1 < 7) {
        *err = "--run needs the host program and its six paths";
        return false;
      }
      o->run.assign(args.begin() + long(i) + 1, args.begin() + long(i) + 8);
      // Stops on the last of the seven values, and the loop's ++i then reaches whatever follows,
      // so more options may come after the paths.
      i += 7;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      *err = "unknown option " + a;
      ok = false;
    } else if (!haveInput) {
      // A lone "-" also lands here and counts as a named stream, so it is refused together with
      // --run.
      o->input = a;
      haveInput = true;
    } else {
      *err = "more than one stream named: " + a;
      ok = false;
    }
    if (!ok) return false;
  }
  if (!o->run.empty() && haveInput) {
    *err = "--run and a stream file exclude each other";
    return false;
  }
  // A quitAfterMs of 0 means never, so --quit-after 0 passes without --run.
  if (o->run.empty() && (!o->commandsPath.empty() || o->quitAfterMs)) {
    *err = "--commands and --quit-after need --run";
    return false;
  }
  return true;
}
