// Minimal programs for the machines of the real-core tests, built here so
// that no game image is needed. Each one fills the screen with one colour
// and changes something every frame from a counter that starts at zero on
// power-on and reset, so frames can be told apart in time:
// - NES: red background ($16) and a white 8 x 8 sprite at row 100 whose x is
//   the counter.
// - Game Boy Color, Game Boy Advance, Super NES (15-bit colour): red at full
//   intensity, green = counter & 31, blue = counter >> 5 (counter 8 bits).
// - PC Engine (9-bit colour): red = 4 + (counter >> 6), green = counter & 7,
//   blue = (counter >> 3) & 7.
// So the first frame is pure red everywhere and no colour repeats within
// 256 frames. Each returns the file's bytes, or empty with *err.
#pragma once

#include <string>

std::string nesRom(std::string* err);
std::string gameBoyColorRom(std::string* err);
std::string gbaRom(std::string* err);
std::string pcEngineRom(std::string* err);
std::string snesRom(std::string* err);

// A Game Boy cartridge with battery-backed RAM (MBC1+RAM+BATTERY, 8 KB) whose
// program counts its own starts there: at power-on it finds "KS" and a count
// at $A000 (then adds 1 to the count) or writes "KS" and 1, then waits. A
// host that keeps the save RAM across runs thus leaves "KS", N after the
// N-th run in the first bytes of the save file.
std::string gameBoyStartCounterRom(std::string* err);
