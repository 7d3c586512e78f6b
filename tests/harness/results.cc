#include <cmath>
#include <cstdlib>

#include "harness.h"

std::vector<std::string> statusTexts(const std::vector<DecodedPacket>& packets) {
  std::vector<std::string> texts;
  for (const DecodedPacket& p : packets) {
    if (p.kind == 3) texts.push_back(p.statusText());
  }
  return texts;
}

std::string statusState(const std::string& json) {
  // Status objects are flat and quotes inside values are escaped, so the key
  // text cannot appear inside a value.
  static const std::string kKey = "\"state\":\"";
  size_t at = json.find(kKey);
  if (at == std::string::npos) return std::string();
  at += kKey.size();
  size_t end = json.find('"', at);
  return end == std::string::npos ? std::string() : json.substr(at, end - at);
}

double statusNumber(const std::string& json, const std::string& key) {
  std::string needle = "\"" + key + "\":";
  size_t at = json.find(needle);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(json.c_str() + at + needle.size(), nullptr);
}

std::string statusValue(const std::string& json, const std::string& key) {
  std::string needle = "\"" + key + "\":\"";
  size_t at = json.find(needle);
  if (at == std::string::npos) return "";
  at += needle.size();
  return json.substr(at, json.find('"', at) - at);
}

std::vector<std::string> statusStates(const std::vector<DecodedPacket>& packets) {
  std::vector<std::string> states;
  for (const std::string& text : statusTexts(packets)) states.push_back(statusState(text));
  return states;
}

size_t countPackets(const std::vector<DecodedPacket>& packets, uint8_t kind) {
  size_t n = 0;
  for (const DecodedPacket& p : packets) n += p.kind == kind;
  return n;
}
