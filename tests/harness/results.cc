/*
 * Reduces the packets of a host run to values a test can compare. Status packets become texts in
 * arrival order, and the field readers parse a text afresh on each call. They ignore the parser's
 * result, so a damaged message yields whatever was read before the break.
 */
#include <cmath>
#include <cstdlib>

#include "decoder/status_reader.h"
#include "harness.h"

std::vector<std::string> statusTexts(const std::vector<DecodedPacket>& packets) {
  std::vector<std::string> texts;
  for (const DecodedPacket& p : packets) {
    if (p.kind == 3) texts.push_back(p.statusText());
  }
  return texts;
}

std::string statusState(const std::string& json) {
  StatusMessage status;
  std::string err;
  // A message that breaks off still names its state when it got that far.
  readStatusMessage(json, &status, &err);
  return stringField(status, "state");
}

double statusNumber(const std::string& json, const std::string& key) {
  StatusMessage status;
  std::string err;
  readStatusMessage(json, &status, &err);  // as in statusState
  // NaN equals nothing, itself included, so an equality check on a missing number fails.
  return numberField(status, key, std::nan(""));
}

std::string statusValue(const std::string& json, const std::string& key) {
  StatusMessage status;
  std::string err;
  readStatusMessage(json, &status, &err);  // as in statusState
  return stringField(status, key);
}

// One entry per status packet, so positions line up with statusTexts.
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
