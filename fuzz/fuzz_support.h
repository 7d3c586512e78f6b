// Helpers shared by the fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

// Stops the run with `what` when a property does not hold; libFuzzer keeps the
// input that did it.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

// Cuts `bytes` into consecutive pieces whose sizes the provider chooses (one
// byte each is within reach); once the provider runs dry the rest is one piece.
inline std::vector<std::string_view> chunksOf(FuzzedDataProvider* provider,
                                              std::string_view bytes) {
  std::vector<std::string_view> chunks;
  while (!bytes.empty()) {
    const size_t size = provider->remaining_bytes() == 0
                            ? bytes.size()
                            : provider->ConsumeIntegralInRange<size_t>(1, bytes.size());
    chunks.push_back(bytes.substr(0, size));
    bytes.remove_prefix(size);
  }
  return chunks;
}
