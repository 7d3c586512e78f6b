/*
 * Gathers statistics from packets and turns them into text. notePacket adds one packet at a time
 * to a StreamReport, and formatReport later prints the whole report, calling frameTiming on the
 * stored arrival times. statusJsonLine stands apart from the report: it formats a single status
 * packet from its arguments alone. Status payloads go through readStatusMessage in both paths, and
 * one that is empty or unreadable still leaves a trace instead of being dropped.
 */
#include "stream_report.h"

#include <cmath>
#include <cstdio>

#include "decoder/status_reader.h"

// Works on the intervals between neighbours, one fewer than the arrivals. For 0, 10, 30, 40, 60
// the intervals are 10, 20, 10, 20: mean 15, jitter 5, and 4 intervals in 60 ms make 66.67 frames
// per second.
FrameTiming frameTiming(const std::vector<double>& t) {
  FrameTiming f;
  if (t.size() < 2) return f;
  double span = t.back() - t.front();
  size_t n = t.size() - 1;
  f.meanMs = span / double(n);
  // Frames that all arrived at the same moment have no measurable rate, so it stays 0 instead of
  // dividing by zero.
  f.fps = span > 0 ? double(n) * 1000.0 / span : 0;
  // Seeded from the first interval, since the default 0 would win every minimum.
  f.minMs = f.maxMs = t[1] - t[0];
  double squares = 0;
  for (size_t i = 1; i < t.size(); ++i) {
    double d = t[i] - t[i - 1];
    if (d < f.minMs) f.minMs = d;
    if (d > f.maxMs) f.maxMs = d;
    squares += (d - f.meanMs) * (d - f.meanMs);
  }
  // Divides by the number of intervals, not by one less, so a single interval gives a jitter of 0.
  f.jitterMs = std::sqrt(squares / double(n));
  return f;
}

namespace {

std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

}  // namespace

void notePacket(StreamReport* r, const DecodedPacket& p, double ms) {
  // Set, not added up: the packet's offset plus its 9 header bytes and its payload is where the
  // stream stands after it.
  r->bytes = p.offset + 9 + p.payload.size();
  if (p.kind == 1) {
    ++r->frames;
    ++r->frameSizes[{p.videoWidth(), p.videoHeight()}];
    r->frameMs.push_back(ms);
  } else if (p.kind == 2) {
    ++r->audioPackets;
    r->audioFrames[p.audioRate()] += p.audioFrames();
  } else if (p.kind == 3) {
    ++r->statusCount;
    std::string text = p.statusText();
    // An empty or unreadable message gets a placeholder state, so states keeps one entry per
    // status packet and the order stays true.
    if (text.empty()) {
      r->errors.push_back("empty status message at offset " + std::to_string(p.offset));
      r->states.push_back("(empty)");
      return;
    }
    StatusMessage status;
    std::string err;
    if (!readStatusMessage(text, &status, &err)) {
      r->errors.push_back("unreadable status message at offset " + std::to_string(p.offset) +
                          " (payload " + err + ")");
      r->states.push_back("(unreadable)");
      return;
    }
    std::string state = stringField(status, "state");
    r->states.push_back(state);
    if (state == "stage") r->stages.push_back(stringField(status, "stage"));
    if (state == "core") {
      std::string library = stringField(status, "library");
      // A message without a library name is identified by its message text. With one, the version
      // follows after a space, even when the version is empty.
      r->core = library.empty() ? stringField(status, "message")
                                : library + " " + stringField(status, "version");
    }
    if (state == "av") r->av = text;
    if (state == "error" || state == "state_error") r->errors.push_back(text);
  }
}

std::string formatReport(const StreamReport& r) {
  std::string s;
  s += "stream: " + std::to_string(r.bytes) + " bytes\n";
  s += "stages: ";
  for (size_t i = 0; i < r.stages.size(); ++i) s += (i ? ", " : "") + r.stages[i];
  s += "\nstatus: ";
  // Neighbouring equal states are folded into one entry with a count: stage, stage, core prints as
  // "stage x2 core". Equal states further apart stay separate, so the sequence remains visible.
  for (size_t i = 0; i < r.states.size();) {
    size_t j = i;
    while (j < r.states.size() && r.states[j] == r.states[i]) ++j;
    s += (i ? " " : "") + r.states[i] + (j - i > 1 ? " x" + std::to_string(j - i) : "");
    i = j;
  }
  s += "\ncore: " + (r.core.empty() ? std::string("(not announced)") : r.core) + "\n";
  if (!r.av.empty()) s += "av: " + r.av + "\n";

  s += "frames: " + std::to_string(r.frames) + "\n";
  for (const auto& [size, count] : r.frameSizes) {
    s += "  " + std::to_string(size.first) + "x" + std::to_string(size.second) + ": " +
         std::to_string(count) + "\n";
  }
  if (r.timed && r.frames >= 2) {
    FrameTiming t = frameTiming(r.frameMs);
    s += "  measured " + fixed(t.fps, 2) + " frames/s, interval mean " + fixed(t.meanMs, 2) +
         " ms, jitter " + fixed(t.jitterMs, 2) + " ms, min " + fixed(t.minMs, 2) + " ms, max " +
         fixed(t.maxMs, 2) + " ms\n";
  } else if (!r.timed && r.frames >= 2) {
    s += "  timing not measured: the stream was read from a file\n";
  }

  if (r.pngs) {
    s += "png: " + std::to_string(r.pngWritten) + " written, " + std::to_string(r.pngSkipped) +
         " skipped (encoding fell behind the stream)\n";
  }

  s += "audio: " + std::to_string(r.audioPackets) + " packets\n";
  for (const auto& [rate, frames] : r.audioFrames) {
    s += "  " + std::to_string(rate) + " Hz: " + std::to_string(frames) + " frames, " +
         (rate ? fixed(double(frames) / rate, 3) : std::string("?")) + " s\n";
  }

  // A broken stream counts as one more error on top of the listed ones.
  s += "errors: " + std::to_string(r.errors.size() + (r.streamError.empty() ? 0 : 1)) + "\n";
  for (const std::string& e : r.errors) s += "  " + e + "\n";
  if (!r.streamError.empty()) s += "  not a packet stream: " + r.streamError + "\n";

  if (r.ran) {
    // A failed launch is tested first, because then there is no exit to describe; a killed host is
    // reported without an exit code.
    if (!r.launchError.empty()) {
      s += "host: could not start: " + r.launchError + "\n";
    } else if (r.killed) {
      s += "host: killed after it did not exit\n";
    } else {
      s += "host exit code: " + std::to_string(r.exitCode) + "\n";
    }
  }
  return s;
}

namespace {

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that bytes of 0x80 and above do not turn negative and pass for control
  // characters; UTF-8 text goes through unchanged.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", c);
      out += e;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string statusJsonLine(const DecodedPacket& p, double ms, uint64_t framesBefore) {
  std::string text = p.statusText();
  std::string line = "{\"t_ms\":" + fixed(ms, 3) + ",\"frames\":" + std::to_string(framesBefore) +
                     ",\"offset\":" + std::to_string(p.offset) + ",";
  if (text.empty()) return line + "\"status\":null}\n";
  // Only an object that reads goes in as it is, and on this one line.
  StatusMessage status;
  std::string err;
  const bool object =
      readStatusMessage(text, &status, &err) && text.find_first_of("\r\n") == std::string::npos;
  return line + (object ? "\"status\":" + text : "\"raw\":" + jsonString(text)) + "}\n";
}
