#include "stream_report.h"

#include <cmath>
#include <cstdio>

FrameTiming frameTiming(const std::vector<double>& t) {
  FrameTiming f;
  if (t.size() < 2) return f;
  double span = t.back() - t.front();
  size_t n = t.size() - 1;
  f.meanMs = span / double(n);
  f.fps = span > 0 ? double(n) * 1000.0 / span : 0;
  f.minMs = f.maxMs = t[1] - t[0];
  double squares = 0;
  for (size_t i = 1; i < t.size(); ++i) {
    double d = t[i] - t[i - 1];
    if (d < f.minMs) f.minMs = d;
    if (d > f.maxMs) f.maxMs = d;
    squares += (d - f.meanMs) * (d - f.meanMs);
  }
  f.jitterMs = std::sqrt(squares / double(n));
  return f;
}

namespace {

void appendUtf8(std::string* out, uint32_t c) {
  if (c < 0x80) {
    *out += char(c);
  } else if (c < 0x800) {
    *out += char(0xC0 | (c >> 6));
    *out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += char(0xE0 | (c >> 12));
    *out += char(0x80 | ((c >> 6) & 0x3F));
    *out += char(0x80 | (c & 0x3F));
  } else {
    *out += char(0xF0 | (c >> 18));
    *out += char(0x80 | ((c >> 12) & 0x3F));
    *out += char(0x80 | ((c >> 6) & 0x3F));
    *out += char(0x80 | (c & 0x3F));
  }
}

bool hex4(const std::string& s, size_t at, uint32_t* v) {
  if (at + 4 > s.size()) return false;
  *v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    *v = *v * 16 + uint32_t(d);
  }
  return true;
}

std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

}  // namespace

std::string jsonStringField(const std::string& json, const std::string& key) {
  std::string needle = "\"" + key + "\":\"";
  size_t at = json.find(needle);
  // A match inside a string value ends with a backslash before the quote;
  // our hosts' messages are flat, so the first true key match is the one.
  while (at != std::string::npos && at > 0 && json[at - 1] == '\\') at = json.find(needle, at + 1);
  if (at == std::string::npos) return "";
  std::string out;
  for (size_t i = at + needle.size(); i < json.size(); ++i) {
    char c = json[i];
    if (c == '"') return out;
    if (c != '\\' || i + 1 >= json.size()) {
      out += c;
      continue;
    }
    char e = json[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u': {
        uint32_t v = 0;
        if (!hex4(json, i + 1, &v)) return out;
        i += 4;
        uint32_t low = 0;
        if (v >= 0xD800 && v < 0xDC00 && json.compare(i + 1, 2, "\\u") == 0 && hex4(json, i + 3, &low) &&
            low >= 0xDC00 && low < 0xE000) {
          v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
          i += 6;
        }
        appendUtf8(&out, v);
        break;
      }
      default: out += e; break;  // \" \\ \/
    }
  }
  return out;
}

void notePacket(StreamReport* r, const DecodedPacket& p, double ms) {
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
    if (text.empty()) {
      r->errors.push_back("empty status message at offset " + std::to_string(p.offset));
      r->states.push_back("(empty)");
      return;
    }
    std::string state = jsonStringField(text, "state");
    r->states.push_back(state);
    if (state == "stage") r->stages.push_back(jsonStringField(text, "stage"));
    if (state == "core") {
      std::string library = jsonStringField(text, "library");
      r->core = library.empty() ? jsonStringField(text, "message")
                                : library + " " + jsonStringField(text, "version");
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

  s += "errors: " + std::to_string(r.errors.size() + (r.streamError.empty() ? 0 : 1)) + "\n";
  for (const std::string& e : r.errors) s += "  " + e + "\n";
  if (!r.streamError.empty()) s += "  not a packet stream: " + r.streamError + "\n";

  if (r.ran) {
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
  bool object = text.front() == '{' && text.back() == '}' && text.find('\n') == std::string::npos;
  return line + (object ? "\"status\":" + text : "\"raw\":" + jsonString(text)) + "}\n";
}
