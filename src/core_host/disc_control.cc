#include "core_host/disc_control.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/crash_report.h"
#include "contracts/libretro.h"
#include "contracts/status_json.h"
#include "contracts/status_text.h"
#include "core_host/host_state.h"
#include "core_host/status.h"
#include "platform/platform.h"

namespace core_host {

namespace {

// Room for an image's path or label; a longer text is cut.
constexpr size_t kImageTextLimit = 4096;

const char* commandWord(CommandKind kind) {
  switch (kind) {
    case CommandKind::kDiscs: return "DISCS";
    case CommandKind::kDiscEject: return "DISC_EJECT";
    case CommandKind::kDiscInsert: return "DISC_INSERT";
    case CommandKind::kDiscIndex: return "DISC_INDEX";
    case CommandKind::kDiscAdd: return "DISC_ADD";
    default: return "";
  }
}

// The seven functions of the basic record, which every command needs.
bool hasDiscControl() {
  const RetroDiskControlExtCallback& d = gHost.discControl;
  return d.set_eject_state && d.get_eject_state && d.get_image_index && d.set_image_index &&
         d.get_num_images && d.replace_image_index && d.add_image_index;
}

void refuse(const Command& command, const std::string& message) {
  status(refusedStatus(commandWord(command.kind), message));
}

// An image's path or label through the extended interface; nothing when the
// core has no such function, answers false or gives an empty text.
std::optional<std::string> imageText(const char* entry, RetroGetImagePathFn fn, unsigned index) {
  if (!fn) return std::nullopt;
  std::vector<char> buffer(kImageTextLimit + 1, '\0');
  if (!callCore(entry, fn, index, buffer.data(), kImageTextLimit)) return std::nullopt;
  std::string text = readCString(buffer.data(), kImageTextLimit);
  if (text.empty()) return std::nullopt;
  return text;
}

unsigned imageCount() { return callCore("get_num_images", gHost.discControl.get_num_images); }

void sendReport() {
  const RetroDiskControlExtCallback& d = gHost.discControl;
  DiscReport report;
  report.count = imageCount();
  report.index = callCore("get_image_index", d.get_image_index);
  report.ejected = callCore("get_eject_state", d.get_eject_state);
  if (gHost.discControlExt && report.index < report.count) {
    const unsigned index = static_cast<unsigned>(report.index);
    report.path = imageText("get_image_path", d.get_image_path, index);
    report.label = imageText("get_image_label", d.get_image_label, index);
  }
  status(discsStatus(report));
}

// True when the index was set; otherwise the refusal is sent.
bool selectImage(const Command& command) {
  if (command.args.empty()) {
    refuse(command, kTextDiscIndexMissing);
    return false;
  }
  uint64_t index = 0;
  if (!discIndexArg(command.args, &index)) {
    refuse(command, kTextDiscIndexInvalidPrefix + command.args[0]);
    return false;
  }
  if (index >= imageCount()) {
    refuse(command, kTextDiscIndexOutOfRangePrefix + command.args[0]);
    return false;
  }
  if (!callCore("set_image_index", gHost.discControl.set_image_index,
                static_cast<unsigned>(index))) {
    refuse(command, kTextDiscIndexRefused);
    return false;
  }
  return true;
}

// A new slot holding the image at the command's path. True when added;
// otherwise the refusal is sent and the drive is as it was.
bool addImage(const Command& command) {
  const std::string& path = command.path;
  if (path.empty()) {
    refuse(command, kTextDiscPathMissing);
    return false;
  }
  // Checked here, so that a core never sees a path that leads nowhere.
  if (!existsOnDisk(path)) {
    refuse(command, kTextDiscFileMissingPrefix + path);
    return false;
  }
  if (!isRegularFile(path)) {
    refuse(command, kTextDiscNotAFilePrefix + path);
    return false;
  }
  const RetroDiskControlExtCallback& d = gHost.discControl;
  const unsigned slot = imageCount();
  if (!callCore("add_image_index", d.add_image_index)) {
    refuse(command, kTextDiscAddRefused);
    return false;
  }
  // The core gets the file that was checked: a relative path made absolute
  // here (a core resolves one against folders of its own), in a copy that
  // lives as long as the process, since the core may keep it.
  std::string full;
  if (!absolutePath(path, &full)) full = path;  // no current directory: the path as given
  const RetroGameInfo info{gHost.keptCStrings.insert(full).first->c_str(), nullptr, 0, nullptr};
  if (!callCore("replace_image_index", d.replace_image_index, slot, &info)) {
    // A null record removes the empty slot again. Its answer changes
    // nothing here: the refusal is reported either way.
    callCore("replace_image_index", d.replace_image_index, slot,
             static_cast<const RetroGameInfo*>(nullptr));
    refuse(command, kTextDiscAddRefused);
    return false;
  }
  return true;
}

}  // namespace

bool setDiscControl(const void* data, bool ext) {
  if (data == nullptr) return false;
  RetroDiskControlExtCallback record{};
  std::memcpy(&record, data,
              ext ? sizeof(RetroDiskControlExtCallback) : sizeof(RetroDiskControlCallback));
  gHost.discControl = record;
  gHost.discControlExt = ext;
  return true;
}

void applyDiscCommand(const Command& command) {
  if (!hasDiscControl()) return refuse(command, kTextNoDiscControl);
  const RetroDiskControlExtCallback& d = gHost.discControl;
  switch (command.kind) {
    case CommandKind::kDiscEject:
    case CommandKind::kDiscInsert: {
      const bool eject = command.kind == CommandKind::kDiscEject;
      if (!callCore("set_eject_state", d.set_eject_state, eject))
        return refuse(command, eject ? kTextDiscEjectRefused : kTextDiscInsertRefused);
      break;
    }
    case CommandKind::kDiscIndex:
      if (!selectImage(command)) return;
      break;
    case CommandKind::kDiscAdd:
      if (!addImage(command)) return;
      break;
    default:
      // DISCS only reports.
      break;
  }
  sendReport();
}

}  // namespace core_host
