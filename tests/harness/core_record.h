// Readers of the test core's record file, shared by the end-to-end suites of
// both hosts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The entry points in the record, in order: lines starting with "retro_",
// with the time stamp of "retro_run N t=..." removed. The save-memory queries
// (retro_get_memory_data / _size), which the hosts make at start, every few
// seconds and at the end, are left out: their tests read the lines themselves.
std::vector<std::string> entryPoints(const std::vector<std::string>& lines);

// The value of "t=" in one record line; -1 when absent.
int64_t timeOf(const std::string& line);

// The time stamp of the last line that starts with `prefix`; -1 when none.
int64_t lastTimeOf(const std::vector<std::string>& lines, const std::string& prefix);

// The time stamps (microseconds) of the retro_run lines, in order.
std::vector<int64_t> runTimes(const std::vector<std::string>& lines);

// The mean time between runs `first` and `last` (indices into runTimes), in
// milliseconds.
double meanPeriodMs(const std::vector<int64_t>& times, size_t first, size_t last);

// A text as the test core quotes it in the record.
std::string recordQuote(const std::string& s);

bool startsWith(const std::string& s, const std::string& prefix);
bool endsWith(const std::string& s, const std::string& suffix);
