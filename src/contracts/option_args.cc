/*
 * Scans the arguments once from `first`, turning each "--option" and the argument after it into
 * one request.
 */
#include "contracts/option_args.h"

std::vector<OptionRequest> startupOptionRequests(const std::vector<std::string>& args,
                                                 size_t first) {
  std::vector<OptionRequest> out;
  for (size_t i = first; i < args.size(); ++i) {
    if (args[i] != "--option") continue;
    // Steps onto the pair itself, so an argument consumed as a pair is not examined again, even if
    // it reads "--option".
    if (++i == args.size()) {
      out.push_back({});
      break;
    }
    const std::string& pair = args[i];
    size_t equals = pair.find('=');
    if (equals == std::string::npos) {
      out.push_back({pair, {}});
    } else {
      out.push_back({pair.substr(0, equals), pair.substr(equals + 1)});
    }
  }
  return out;
}
