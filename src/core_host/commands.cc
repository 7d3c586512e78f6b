/*
 * Dispatches one parsed command by its kind: simple ones set a flag or call the core here, the
 * others go on to the input, save-state, disc and option code. Key and mouse arguments are
 * converted first, and a failed conversion drops the command without an answer.
 */
#include "core_host/commands.h"

#include "common/crash_report.h"
#include "core_host/disc_control.h"
#include "core_host/host_state.h"
#include "core_host/input.h"
#include "core_host/options.h"
#include "core_host/save_state.h"

namespace core_host {

void processCommand(const Command& command) {
  switch (command.kind) {
    // Only a flag: the frame loop still applies the rest of the batch and runs one more frame
    // before it stops.
    case CommandKind::kQuit: gHost.quit = true; break;
    case CommandKind::kReset:
      if (gHost.api.retro_reset) callCore("retro_reset", gHost.api.retro_reset);
      break;
    case CommandKind::kKey: {
      KeyArgs key;
      if (keyArgs(command.args, &key)) applyKey(key);
      break;
    }
    case CommandKind::kMouse: {
      MouseArgs mouse;
      if (mouseArgs(command.args, &mouse)) applyMouse(mouse);
      break;
    }
    case CommandKind::kSave: saveState(command.path); break;
    case CommandKind::kLoad: loadState(command.path); break;
    case CommandKind::kDiscs:
    case CommandKind::kDiscEject:
    case CommandKind::kDiscInsert:
    case CommandKind::kDiscIndex:
    case CommandKind::kDiscAdd: applyDiscCommand(command); break;
    case CommandKind::kOptions: listOptions(); break;
    case CommandKind::kOption: {
      OptionRequest request;
      // With fewer than two arguments the request stays as default-constructed and is still passed
      // on, so applyOptionRequest decides what happens.
      if (command.args.size() >= 2) request = {command.args[0], command.args[1]};
      applyOptionRequest(request);
      break;
    }
  }
}

}  // namespace core_host
