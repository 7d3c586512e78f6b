/*
 * Plays a disc drive whose control functions reach the host as plain function pointers. Those
 * pointers carry no context, so the callbacks share one file-wide drive: discControlRecord refills
 * it and hands out a table, the host calls back through that table, and each callback records its
 * arguments and answer. Callbacks that can turn down a change look up their own name in the
 * refusal list set by setDiscRefusals. Refilling the drive leaves that list alone, so it may be
 * set before or after the record is made.
 */
#include "disc_control.h"

#include <algorithm>
#include <cstring>

#include "contracts/libretro.h"
#include "test_core.h"

namespace {

struct Drive {
  std::vector<std::string> images;  // paths; an added slot is empty until replaced
  unsigned index = 0;
  bool ejected = false;
  std::vector<std::string> refused;
};
Drive drive;

bool refuses(const char* name) {
  return std::find(drive.refused.begin(), drive.refused.end(), name) != drive.refused.end();
}

const char* answerText(bool ok) { return ok ? "true" : "false"; }

// The file name: the label a core shows for an image.
std::string labelOf(const std::string& path) {
  // Both separators count, so "discs/a\b.cue" gives "b.cue". A path ending in a separator gives an
  // empty label, which copyOut answers with false.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool setEjectState(bool ejected) {
  const bool ok = !refuses("set_eject_state");
  if (ok) drive.ejected = ejected;
  recordHostCall(std::string("disc set_eject_state ") + (ejected ? "1" : "0") + " -> " +
                 answerText(ok));
  return ok;
}

bool getEjectState() {
  recordHostCall(std::string("disc get_eject_state -> ") + (drive.ejected ? "1" : "0"));
  return drive.ejected;
}

unsigned getImageIndex() {
  recordHostCall("disc get_image_index -> " + std::to_string(drive.index));
  return drive.index;
}

// As the convention has it, the image changes only with the tray open; the
// index equal to the count means "no disc".
bool setImageIndex(unsigned index) {
  // With two images and the tray open, 0 and 1 choose an image, 2 takes the disc out and 3 is
  // turned down.
  const bool ok = !refuses("set_image_index") && drive.ejected && index <= drive.images.size();
  if (ok) drive.index = index;
  recordHostCall("disc set_image_index " + std::to_string(index) + " -> " + answerText(ok));
  return ok;
}

unsigned getNumImages() {
  recordHostCall("disc get_num_images -> " + std::to_string(drive.images.size()));
  return unsigned(drive.images.size());
}

// A null record removes the image. A refusal turns down new images only.
bool replaceImageIndex(unsigned index, const RetroGameInfo* info) {
  const bool ok = !(info && refuses("replace_image_index")) && index < drive.images.size();
  std::string what =
      info ? "path=" + (info->path ? quoted(info->path) : std::string("(null)")) : "info=null";
  if (ok && info) {
    // A record without a path empties the slot but keeps it, so the count and the later indexes
    // stay the same.
    drive.images[index] = info->path ? info->path : "";
  } else if (ok) {
    drive.images.erase(drive.images.begin() + long(index));
    // Later images move down one place, so the current index follows its image: with 2 current,
    // removing 0 makes it 1. Removing the current image leaves the index alone, so it then means
    // the next image, or "no disc" if that was the last.
    if (drive.index > index) --drive.index;
  }
  recordHostCall("disc replace_image_index " + std::to_string(index) + " " + what + " -> " +
                 answerText(ok));
  return ok;
}

bool addImageIndex() {
  const bool ok = !refuses("add_image_index");
  if (ok) drive.images.push_back("");
  recordHostCall(std::string("disc add_image_index -> ") + answerText(ok));
  return ok;
}

// Only records the request: the drive and the refusal list play no part in the answer.
bool setInitialImage(unsigned index, const char* path) {
  recordHostCall("disc set_initial_image " + std::to_string(index) + " " +
                 (path ? quoted(path) : std::string("(null)")) + " -> true");
  return true;
}

// Copies `text` into the host's buffer, cut to fit; false when there is none.
bool copyOut(const char* name, unsigned index, const std::string& text, char* s, size_t len) {
  const bool ok = !text.empty() && s != nullptr && len > 0;
  if (ok) {
    // One byte is kept for the terminator: a 10-character text with len 8 gives 7 characters and
    // the NUL. The recorded line still quotes the whole text, beside the len that cut it.
    const size_t n = std::min(text.size(), len - 1);
    memcpy(s, text.data(), n);
    s[n] = '\0';
  }
  recordHostCall(std::string("disc ") + name + " " + std::to_string(index) +
                 " len=" + std::to_string(len) + " -> " + (ok ? quoted(text) : "false"));
  return ok;
}

bool getImagePath(unsigned index, char* s, size_t len) {
  // An index out of range becomes an empty path, so it gets the same false as an added slot that
  // has no image yet.
  const std::string path = index < drive.images.size() ? drive.images[index] : "";
  return copyOut("get_image_path", index, path, s, len);
}

bool getImageLabel(unsigned index, char* s, size_t len) {
  const std::string path = index < drive.images.size() ? drive.images[index] : "";
  return copyOut("get_image_label", index, labelOf(path), s, len);
}

// These live at file scope because the host receives their address and may call through it long
// after discControlRecord has returned.
RetroDiskControlCallback basicRecord;
RetroDiskControlExtCallback extRecord;

}  // namespace

const void* discControlRecord(bool ext, const std::vector<Token>& args, size_t from) {
  drive.images.clear();
  for (size_t i = from; i < args.size(); ++i) drive.images.push_back(args[i].text);
  drive.index = 0;
  drive.ejected = false;
  basicRecord = {setEjectState, getEjectState,     getImageIndex, setImageIndex,
                 getNumImages,  replaceImageIndex, addImageIndex};
  extRecord = {setEjectState,     getEjectState, getImageIndex,   setImageIndex, getNumImages,
               replaceImageIndex, addImageIndex, setInitialImage, getImagePath,  getImageLabel};
  if (ext) return &extRecord;
  return &basicRecord;
}

// Replaces the whole list, so an empty one lifts all refusals.
void setDiscRefusals(const std::vector<std::string>& names) { drive.refused = names; }
