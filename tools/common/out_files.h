// Output files of the tools, named by UTF-8 paths on both systems
// (std::filesystem converts to the wide form on Windows).
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path pathOf(const std::string& utf8);

// dir + the system's separator + name.
std::string joinOutPath(const std::string& dir, const std::string& name);

// Creates the directory and its parents. False with *err.
bool makeOutDir(const std::string& dir, std::string* err);

// Replaces the file with `text`. False with *err.
bool writeOutFile(const std::string& path, const std::string& text, std::string* err);
