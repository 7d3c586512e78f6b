// A DOS program for the DOS core's tests, built here as the bytes of a .COM
// file (real-mode x86 code loaded at offset 0x100).
//
// The paint program:
// - sets mode 13h (320 x 200, 256 colours, the default VGA palette) and
//   fills the screen with colour 1 (blue);
// - resets the mouse driver, limits the pointer to 0..319 x 0..199 and puts
//   it at (160, 100); once per vertical retrace it draws the pointer as an
//   8 x 8 square with its top left corner at the mouse position: colour 15
//   (white), or 14 (yellow) while the left button is down and at the first
//   retrace after each press (from the driver's press count), so a click
//   released before that retrace shows too;
// - turns the PC speaker on with a 440 Hz square wave (PIT channel 2);
// - reads keys through the BIOS (int 16h): 'm' switches to mode 12h
//   (640 x 480, 16 colours), where it changes one byte of video memory at
//   every vertical retrace so that no two frames are alike; any other key
//   fills the screen with the colour of its ASCII code's low four bits ('b'
//   green, 'd' red).
#pragma once

#include <string>

// The program's bytes, or empty with *err.
std::string dosPaintProgram(std::string* err);

// The disc reader program: sets mode 13h and fills the screen with colour 1
// (blue); then, every eight vertical retraces, opens A:\DISC.TXT and, when
// that works, fills the screen with the colour of its first byte's low four
// bits ('4' red, '2' green). So the picture shows which disc is in drive A:.
std::string dosDiscReaderProgram(std::string* err);

// The counting program: sets mode 13h and counts as fast as the emulated CPU
// lets it, showing the 32-bit count in the first 32 pixels of the top row,
// bit i at x = i, colour 15 (white) for a set bit and 0 (black) for a clear
// one. Each count also redraws those pixels, so the count a frame gains grows
// with the CPU cycles the core emulates per frame. A frame taken while the
// pixels are being redrawn may show a torn count.
std::string dosCountProgram(std::string* err);
