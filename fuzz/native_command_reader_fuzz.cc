// native_host's command reader: bytes taken in any pieces apply the same
// commands as the same bytes in one piece, and those are the commands of the
// stream's complete lines that fit the line buffer.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/native_command.h"
#include "fuzz_support.h"
#include "native_host/command_reader.h"
#include "native_host/host_state.h"

using namespace native_host;

namespace {

// What the reader did, as the core and the launcher would see it.
struct Effects {
  std::vector<int64_t> events;  // resets and key events, in order
  std::string log;              // everything written to the log
  int running = 1;
  int32_t dx = 0, dy = 0, wheel = 0, buttons = 0, px = 0, py = 0;
  uint32_t mouseLines = 0;
  bool operator==(const Effects&) const = default;
};

Effects* recording = nullptr;

void onReset() { recording->events.push_back(-1); }

void onKey(bool down, unsigned keycode, uint32_t character, uint16_t modifiers) {
  recording->events.push_back(static_cast<int64_t>(keycode) << 1 | (down ? 1 : 0));
  recording->events.push_back(static_cast<int64_t>(character) << 16 | modifiers);
}

WriteResult onWrite(FileHandle, const void* data, size_t size) {
  if (recording != nullptr && data != nullptr)
    recording->log.append(static_cast<const char*>(data), size);
  return WriteResult::kWritten;
}

void startRecording(Effects* effects) {
  // Only the fields the reader uses or the check reads: the whole state is over
  // a megabyte, and the key table alone 64 KiB.
  host.reader = ReaderState{};
  InputState& in = host.input;
  in.pendingDx = in.pendingDy = in.pendingWheel = in.pointerX = in.pointerY = 0;
  in.buttons = ButtonLatch{};
  in.mouseLineCount = 0;
  host.running = 1;
  host.write = onWrite;
  host.core.reset = onReset;
  host.keyboardCallback = onKey;
  recording = effects;
}

void stopRecording(Effects* effects) {
  const InputState& in = host.input;
  effects->running = host.running;
  effects->dx = in.pendingDx, effects->dy = in.pendingDy, effects->wheel = in.pendingWheel;
  effects->buttons = static_cast<int32_t>(in.buttons.held), effects->px = in.pointerX,
  effects->py = in.pointerY;
  effects->mouseLines = in.mouseLineCount;
  recording = nullptr;
}

// The complete lines of the stream that the buffer can hold with their LF.
std::vector<std::string_view> completeLines(std::string_view stream) {
  std::vector<std::string_view> lines;
  for (size_t lf = stream.find('\n'); lf != std::string_view::npos; lf = stream.find('\n')) {
    std::string_view line = stream.substr(0, lf);
    stream.remove_prefix(lf + 1);
    if (line.size() + 1 > kCommandLineCapacity) continue;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string stream = provider.ConsumeRandomLengthString();
  const std::vector<std::string_view> chunks = chunksOf(&provider, stream);

  Effects whole;
  startRecording(&whole);
  takeCommandBytes(stream.data(), stream.size());
  stopRecording(&whole);

  Effects pieces;
  startRecording(&pieces);
  for (std::string_view chunk : chunks) takeCommandBytes(chunk.data(), chunk.size());
  stopRecording(&pieces);
  require(whole == pieces, "pieces apply what the whole stream applies");

  // Each line on its own, in order, must do what the reader did.
  Effects lines;
  startRecording(&lines);
  for (std::string_view line : completeLines(stream)) handleCommandLine(line);
  stopRecording(&lines);
  require(whole == lines, "the reader applies exactly the complete lines");

  int quits = 0;
  for (std::string_view line : completeLines(stream)) {
    const NativeCommand command = parseNativeLine(line);
    if (command.kind == NativeCommandKind::kQuit) ++quits;
    const bool lettered = line.size() >= 2 && line[1] == ' ' && (line[0] == 'K' || line[0] == 'M');
    const bool option = line == "OPTIONS" || line.substr(0, 7) == "OPTION ";
    require((command.kind == NativeCommandKind::kNone) ==
                (!lettered && !option && line != "QUIT" && line != "RESET"),
            "only QUIT, RESET, OPTIONS, 'OPTION ', 'K ' and 'M ' lines are commands");
  }
  require((quits > 0) == (whole.running == 0), "a QUIT line stops the host");
  return 0;
}
