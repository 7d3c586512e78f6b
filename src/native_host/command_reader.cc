#include "native_host/command_reader.h"

#include "common/crash_report.h"
#include "native_host/host_state.h"
#include "native_host/variables.h"

namespace native_host {

namespace {

// Sums wrap around in 32 bits, as the launcher's numbers do.
int32_t wrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void applyMouseLine(const NativeCommand& mouse) {
  InputState& in = host.input;
  const int32_t* v = mouse.numbers;
  in.pendingDx = wrappingAdd(in.pendingDx, v[0]);
  in.pendingDy = wrappingAdd(in.pendingDy, v[1]);
  setButtons(&in.buttons, static_cast<uint32_t>(v[2]));
  in.pendingWheel = wrappingAdd(in.pendingWheel, v[3]);
  in.pointerX = v[4];
  in.pointerY = v[5];
  in.pointerInside = v[6] != 0 ? 1 : 0;
  in.mouseLineCount += 1;
  if (mouseLineSampled(in.mouseLineCount)) {
    LogText line;
    buildInputLine(&line, in.mouseLineCount, mouse);
    logLine(line.view());
  }
}

void applyKeyLine(const NativeCommand& key) {
  uint32_t keycode = static_cast<uint32_t>(key.numbers[0]);
  bool down = key.numbers[1] != 0;
  if (keycode <= 65535) host.input.keyState[keycode] = down ? 1 : 0;
  // The core hears every key, also those beyond the state table.
  if (host.keyboardCallback != nullptr) {
    callCore("retro_keyboard_event", host.keyboardCallback, down, keycode,
             static_cast<uint32_t>(key.numbers[2]), static_cast<uint16_t>(key.numbers[3]));
  }
}

}  // namespace

bool mouseLineSampled(uint32_t count) {
  return (count >= 1 && count <= 6) || count == 30 || count == 120 || count % 1000 == 0;
}

void buildInputLine(LogText* line, uint32_t count, const NativeCommand& mouse) {
  const int32_t* v = mouse.numbers;
  line->length = 0;
  appendText(line, "INPUT_LINE count=");
  appendUnsigned(line, count);
  appendText(line, " dx=");
  appendSigned(line, v[0]);
  appendText(line, " dy=");
  appendSigned(line, v[1]);
  appendText(line, " buttons=");
  appendUnsigned(line, static_cast<uint32_t>(v[2]));
  appendText(line, " wheel=");
  appendSigned(line, v[3]);
  appendText(line, " px=");
  appendSigned(line, v[4]);
  appendText(line, " py=");
  appendSigned(line, v[5]);
  appendText(line, v[6] != 0 ? " inside=1" : " inside=0");
}

void handleCommandLine(std::string_view text) {
  NativeCommand command = parseNativeLine(text);
  switch (command.kind) {
    case NativeCommandKind::kQuit: host.running = 0; break;
    case NativeCommandKind::kReset:
      // Read inside the input poll: the core is in the middle of retro_run.
      if (currentCoreEntry() != nullptr) {
        host.resetPending = true;
      } else if (host.core.reset != nullptr) {
        callCore("retro_reset", host.core.reset);
      }
      break;
    case NativeCommandKind::kMouse: applyMouseLine(command); break;
    case NativeCommandKind::kKey: applyKeyLine(command); break;
    case NativeCommandKind::kOptions: listOptions(); break;
    case NativeCommandKind::kOption:
      applyOptionRequest({std::string(command.key), std::string(command.value)});
      break;
    case NativeCommandKind::kNone: break;
  }
}

void takeCommandBytes(const char* bytes, size_t size) {
  splitLines(&host.reader.lines, std::string_view(bytes, size), handleCommandLine);
}

void finishCommandInput() { finishLines(&host.reader.lines, handleCommandLine); }

void applyPendingReset() {
  if (!host.resetPending) return;
  host.resetPending = false;
  if (host.core.reset != nullptr) callCore("retro_reset", host.core.reset);
}

void runCommandReader() {
  // What has arrived is taken until a read finds no more waiting; the budget
  // keeps a launcher that writes without pause from holding the frame loop.
  constexpr size_t kReadBudget = 1 << 20;
  char chunk[8192];
  for (size_t taken = 0; taken < kReadBudget;) {
    long long got = readWithoutWaiting(host.commandIn, chunk, sizeof chunk);
    // The end of the input: the writer closed its end, or a file ended.
    if (got < 0) return finishCommandInput();
    if (got == 0) return;
    taken += static_cast<size_t>(got);
    takeCommandBytes(chunk, static_cast<size_t>(got));
    if (static_cast<size_t>(got) < sizeof chunk) return;  // all that was waiting is taken
  }
}

}  // namespace native_host
