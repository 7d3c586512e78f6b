#include "roms.h"

#include <initializer_list>
#include <utility>

#include "asm.h"

namespace {

std::string place(const Asm& a, size_t offset, std::string image) {
  image.replace(offset, a.code.size(), std::string(a.code.begin(), a.code.end()));
  return image;
}

// A 32 KB Game Boy image: the code at $0150, entered from $0100, the title,
// the header bytes given as (address, value), and the header checksum. The
// logo area is left empty: without a boot program the cores do not check it.
std::string gameBoyImage(const Asm& a, const std::string& title,
                         std::initializer_list<std::pair<size_t, uint8_t>> header) {
  std::string rom(0x8000, '\0');
  rom = place(a, 0x150, rom);
  rom[0x100] = 0x00;  // NOP, JP $0150
  rom[0x101] = char(0xC3);
  rom[0x102] = 0x50;
  rom[0x103] = 0x01;
  rom.replace(0x134, title.size(), title);
  for (const auto& [at, value] : header) rom[at] = char(value);
  uint8_t check = 0;
  for (size_t i = 0x134; i <= 0x14C; ++i) check = uint8_t(check - uint8_t(rom[i]) - 1);
  rom[0x14D] = char(check);
  return rom;
}

}  // namespace

// iNES, mapper 0: 16 KB of program at $C000 (mirrored at $8000), 8 KB of
// tiles. Tile 1 is solid (colour 1); every other tile is empty.
std::string nesRom(std::string* err) {
  Asm a;
  a.origin = 0xC000;
  asmBytes(&a, {0x78, 0xD8});                    // SEI, CLD
  asmBytes(&a, {0xA2, 0x40, 0x8E, 0x17, 0x40});  // LDX #$40, STX $4017: no frame IRQ
  asmBytes(&a, {0xA2, 0xFF, 0x9A, 0xE8});        // LDX #$FF, TXS, INX
  asmBytes(&a, {0x8E, 0x00, 0x20, 0x8E, 0x01, 0x20, 0x8E, 0x10, 0x40});  // PPU and DMC off
  asmBytes(&a, {0x86, 0x00});                                            // STX $00: counter = 0
  asmLabel(&a, "vblank1");  // the PPU needs two frames to warm up
  asmBytes(&a, {0x2C, 0x02, 0x20});
  asmRel8(&a, 0x10, "vblank1");
  asmLabel(&a, "vblank2");
  asmBytes(&a, {0x2C, 0x02, 0x20});
  asmRel8(&a, 0x10, "vblank2");
  // Every sprite off screen (y = $FF).
  asmBytes(&a, {0x8E, 0x03, 0x20, 0xA9, 0xFF});  // STX $2003, LDA #$FF
  asmLabel(&a, "oam");
  asmBytes(&a, {0x8D, 0x04, 0x20, 0xE8});  // STA $2004, INX
  asmRel8(&a, 0xD0, "oam");
  // The first name table all tile 0.
  asmBytes(&a, {0xAD, 0x02, 0x20});  // LDA $2002: reset the address latch
  asmBytes(&a, {0xA9, 0x20, 0x8D, 0x06, 0x20, 0xA9, 0x00, 0x8D, 0x06, 0x20});
  asmBytes(&a, {0xA0, 0x04});  // LDY #4 (4 x 256 bytes), X = 0
  asmLabel(&a, "names");
  asmBytes(&a, {0x8D, 0x07, 0x20, 0xE8});  // STA $2007, INX
  asmRel8(&a, 0xD0, "names");
  asmBytes(&a, {0x88});  // DEY
  asmRel8(&a, 0xD0, "names");
  // Background colour $3F00 = red, sprite colour $3F11 = white.
  asmBytes(&a, {0xA9, 0x3F, 0x8D, 0x06, 0x20, 0xA9, 0x00, 0x8D, 0x06, 0x20});
  asmBytes(&a, {0xA9, 0x16, 0x8D, 0x07, 0x20});
  asmBytes(&a, {0xA9, 0x3F, 0x8D, 0x06, 0x20, 0xA9, 0x11, 0x8D, 0x06, 0x20});
  asmBytes(&a, {0xA9, 0x30, 0x8D, 0x07, 0x20});
  // Address and scroll back to 0, then background and sprites on.
  asmBytes(&a,
           {0xA9, 0x00, 0x8D, 0x06, 0x20, 0x8D, 0x06, 0x20, 0x8D, 0x05, 0x20, 0x8D, 0x05, 0x20});
  asmBytes(&a, {0xA9, 0x1E, 0x8D, 0x01, 0x20});
  // Each frame: count, and put sprite 0 (tile 1) at x = counter, y = 100.
  asmLabel(&a, "frame");
  asmBytes(&a, {0x2C, 0x02, 0x20});
  asmRel8(&a, 0x10, "frame");
  asmBytes(&a, {0xE6, 0x00});                                      // INC $00
  asmBytes(&a, {0xA9, 0x00, 0x8D, 0x03, 0x20});                    // OAM address 0
  asmBytes(&a, {0xA9, 100, 0x8D, 0x04, 0x20});                     // y
  asmBytes(&a, {0xA9, 0x01, 0x8D, 0x04, 0x20});                    // tile
  asmBytes(&a, {0xA9, 0x00, 0x8D, 0x04, 0x20});                    // attributes
  asmBytes(&a, {0xA5, 0x00, 0x8D, 0x04, 0x20});                    // x
  asmBytes(&a, {0xA9, 0x00, 0x8D, 0x05, 0x20, 0x8D, 0x05, 0x20});  // scroll 0
  asmAbs16(&a, 0x4C, "frame");
  asmLabel(&a, "interrupt");
  asmBytes(&a, {0x40});  // RTI
  if (!asmFinish(&a, err)) return "";

  std::string prg(0x4000, '\0');
  prg = place(a, 0, prg);
  uint32_t rti = a.labels["interrupt"];
  auto vector = [&](size_t at, uint32_t address) {
    prg[at] = char(address & 0xFF);
    prg[at + 1] = char(address >> 8);
  };
  vector(0x3FFA, rti);     // NMI
  vector(0x3FFC, 0xC000);  // reset
  vector(0x3FFE, rti);     // IRQ
  std::string chr(0x2000, '\0');
  for (int i = 16; i < 24; ++i) chr[size_t(i)] = char(0xFF);  // tile 1, first bit plane
  std::string header("NES\x1a\x01\x01", 6);
  header.resize(16, '\0');
  return header + prg + chr;
}

// 32 KB, no mapper, Game Boy Color only. Without a boot program the core
// starts at $0100; the header's logo area is left empty.
std::string gameBoyColorRom(std::string* err) {
  Asm a;
  a.origin = 0x150;
  asmBytes(&a, {0xF3, 0x31, 0xFE, 0xFF});  // DI, LD SP,$FFFE
  asmBytes(&a, {0xAF, 0xE0, 0x80});        // counter ($FF80) = 0
  asmLabel(&a, "vblank");                  // the LCD goes off only in vertical blank
  asmBytes(&a, {0xF0, 0x44, 0xFE, 0x90});  // LDH A,(LY), CP 144
  asmRel8(&a, 0x38, "vblank");             // JR C
  asmBytes(&a, {0xAF, 0xE0, 0x40});        // LCD off
  asmBytes(&a, {0x3E, 0x91, 0xE0, 0x40});  // LCD on, background on, sprites and window off
  asmLabel(&a, "frame");
  asmBytes(&a, {0xF0, 0x44, 0xFE, 0x90});              // wait for line 144
  asmRel8(&a, 0x20, "frame");                          // JR NZ
  asmBytes(&a, {0xF0, 0x80, 0x3C, 0xE0, 0x80, 0x47});  // counter += 1, B = counter
  // Low byte: red 31 and the low three bits of green.
  asmBytes(&a, {0xE6, 0x07, 0xCB, 0x37, 0x87, 0xF6, 0x1F,
                0x4F});  // AND 7, SWAP A, ADD A,A, OR $1F, LD C,A
  // High byte: counter >> 3 holds green's top two bits and blue.
  asmBytes(&a, {0x78, 0xCB, 0x3F, 0xCB, 0x3F, 0xCB, 0x3F, 0x57});  // LD A,B, SRL A x3, LD D,A
  // Every colour of every background palette, so no tile or attribute matters.
  asmBytes(&a, {0x3E, 0x80, 0xE0, 0x68, 0x1E, 0x20});  // BCPS = index 0, auto-increment; E = 32
  asmLabel(&a, "colour");
  asmBytes(&a, {0x79, 0xE0, 0x69, 0x7A, 0xE0, 0x69, 0x1D});  // C, D to BCPD, DEC E
  asmRel8(&a, 0x20, "colour");
  asmLabel(&a, "leave");  // let line 144 pass before counting again
  asmBytes(&a, {0xF0, 0x44, 0xFE, 0x90});
  asmRel8(&a, 0x28, "leave");  // JR Z
  asmRel8(&a, 0x18, "frame");  // JR
  if (!asmFinish(&a, err)) return "";

  return gameBoyImage(a, "KESTO", {{0x143, 0xC0}});  // Color only
}

std::string gameBoyStartCounterRom(std::string* err) {
  Asm a;
  a.origin = 0x150;
  asmBytes(&a, {0xF3, 0x31, 0xFE, 0xFF});        // DI, LD SP,$FFFE
  asmBytes(&a, {0x3E, 0x0A, 0xEA, 0x00, 0x00});  // LD A,$0A, LD ($0000),A: RAM on
  asmBytes(&a, {0x21, 0x00, 0xA0});              // LD HL,$A000
  asmBytes(&a, {0x2A, 0xFE, 'K'});               // LD A,(HL+), CP 'K'
  asmRel8(&a, 0x20, "fresh");                    // JR NZ
  asmBytes(&a, {0x2A, 0xFE, 'S'});               // LD A,(HL+), CP 'S'
  asmRel8(&a, 0x20, "fresh");
  asmBytes(&a, {0x7E, 0x3C, 0x77});  // LD A,(HL), INC A, LD (HL),A
  asmRel8(&a, 0x18, "done");         // JR
  asmLabel(&a, "fresh");
  asmBytes(&a, {0x21, 0x00, 0xA0});                              // LD HL,$A000
  asmBytes(&a, {0x36, 'K', 0x23, 0x36, 'S', 0x23, 0x36, 0x01});  // "KS", 1
  asmLabel(&a, "done");
  asmBytes(&a, {0xAF, 0xEA, 0x00, 0x00});  // XOR A, LD ($0000),A: RAM off
  asmLabel(&a, "wait");
  asmRel8(&a, 0x18, "wait");
  if (!asmFinish(&a, err)) return "";

  // MBC1 + RAM + battery, 32 KB of program, 8 KB of RAM.
  return gameBoyImage(a, "KESTOSV", {{0x147, 0x03}, {0x148, 0x00}, {0x149, 0x02}});
}

// ARM code from the first instruction; the core's own start-up code skips
// the logo check, so the logo area is left empty. The screen shows the
// backdrop, palette entry 0, with every layer off.
std::string gbaRom(std::string* err) {
  Asm a;
  a.origin = 0x08000000;
  asmArmBranch(&a, 0xE, "start");
  a.code.resize(0xC0, 0);
  asmLabel(&a, "start");
  asmArm(&a, 0xE3A00404);  // mov r0, #0x04000000 (I/O)
  asmArm(&a, 0xE3A01000);  // mov r1, #0
  asmArm(&a, 0xE1C010B0);  // strh r1, [r0]: display mode 0, no layer, no forced blank
  asmArm(&a, 0xE3A02405);  // mov r2, #0x05000000 (palette)
  asmArm(&a, 0xE3A03000);  // mov r3, #0: counter
  asmLabel(&a, "frame");
  asmArm(&a, 0xE1D040B6);  // ldrh r4, [r0, #6]: line
  asmArm(&a, 0xE35400A0);  // cmp r4, #160
  asmArmBranch(&a, 0x1, "frame");
  asmArm(&a, 0xE2833001);  // add r3, r3, #1
  asmArm(&a, 0xE20330FF);  // and r3, r3, #255
  asmArm(&a, 0xE203501F);  // and r5, r3, #31
  asmArm(&a, 0xE1A05285);  // mov r5, r5, lsl #5
  asmArm(&a, 0xE385501F);  // orr r5, r5, #31
  asmArm(&a, 0xE1A062A3);  // mov r6, r3, lsr #5
  asmArm(&a, 0xE1855506);  // orr r5, r5, r6, lsl #10
  asmArm(&a, 0xE1C250B0);  // strh r5, [r2]
  asmLabel(&a, "leave");
  asmArm(&a, 0xE1D040B6);  // ldrh r4, [r0, #6]
  asmArm(&a, 0xE35400A0);  // cmp r4, #160
  asmArmBranch(&a, 0x0, "leave");
  asmArmBranch(&a, 0xE, "frame");
  if (!asmFinish(&a, err)) return "";

  std::string rom(a.code.begin(), a.code.end());
  rom.resize(0x1000, '\0');
  rom.replace(0xA0, 5, "KESTO");
  rom.replace(0xAC, 4, "KEST");
  rom.replace(0xB0, 2, "01");
  rom[0xB2] = char(0x96);
  uint8_t check = 0;
  for (size_t i = 0xA0; i <= 0xBC; ++i) check = uint8_t(check - uint8_t(rom[i]));
  rom[0xBD] = char(uint8_t(check - 0x19));
  return rom;
}

// A HuCard: 8 KB banks, bank 0 holding the code at $E000 and the vectors.
// The video controller gets a 256 x 240 display with the background off, so
// the screen shows colour 0; colour 0 and the overscan colour both follow
// the counter.
std::string pcEngineRom(std::string* err) {
  Asm a;
  a.origin = 0xE000;
  asmBytes(&a, {0x78, 0xD4, 0xD8});        // SEI, CSH, CLD
  asmBytes(&a, {0xA9, 0xFF, 0x53, 0x01});  // I/O at $0000
  asmBytes(&a, {0xA9, 0xF8, 0x53, 0x02});  // RAM at $2000
  asmBytes(&a, {0xA2, 0xFF, 0x9A});        // LDX #$FF, TXS
  const int vdc[][3] = {
      {0x05, 0x08, 0x00},  // control: vertical blank flag on, background and sprites off
      {0x0A, 0x02, 0x02},  // horizontal sync
      {0x0B, 0x1F, 0x04},  // horizontal display: 32 tiles
      {0x0C, 0x02, 0x0F},  // vertical sync
      {0x0D, 0xEF, 0x00},  // vertical display: 240 lines
      {0x0E, 0x03, 0x00},  // vertical end
  };
  for (const auto& r : vdc) asmBytes(&a, {0x03, r[0], 0x13, r[1], 0x23, r[2]});  // ST0, ST1, ST2
  asmBytes(&a, {0x9C, 0x00, 0x04});  // STZ $0400: the slowest dot clock
  asmBytes(&a, {0x9C, 0x00, 0x20});  // STZ $2000: counter
  asmLabel(&a, "frame");
  asmBytes(&a, {0xAD, 0x00, 0x00, 0x29, 0x20});  // LDA VDC status, AND vertical blank
  asmRel8(&a, 0xF0, "frame");                    // BEQ
  asmBytes(&a, {0xEE, 0x00, 0x20});              // INC $2000
  // Blue = (counter >> 3) & 7 into $2001.
  asmBytes(&a, {0xAD, 0x00, 0x20, 0x4A, 0x4A, 0x4A, 0x29, 0x07, 0x8D, 0x01, 0x20});
  // Red = 4 + (counter >> 6), shifted to bits 3-5, with blue: $2002.
  asmBytes(&a, {0xAD, 0x00, 0x20, 0x2A, 0x2A, 0x2A, 0x29, 0x03, 0x09, 0x04});
  asmBytes(&a, {0x0A, 0x0A, 0x0A, 0x0D, 0x01, 0x20, 0x8D, 0x02, 0x20});
  // Green's low two bits to bits 6-7: the low byte, kept in $2003.
  asmBytes(&a,
           {0xAD, 0x00, 0x20, 0x29, 0x03, 0x4A, 0x6A, 0x6A, 0x0D, 0x02, 0x20, 0x8D, 0x03, 0x20});
  // Green's top bit is the high byte; colour 0, then the overscan colour $100.
  for (int entry : {0x00, 0x01}) {
    asmBytes(&a, {0x9C, 0x02, 0x04, 0xA9, entry, 0x8D, 0x03, 0x04});             // colour address
    asmBytes(&a, {0xAD, 0x03, 0x20, 0x8D, 0x04, 0x04});                          // low byte
    asmBytes(&a, {0xAD, 0x00, 0x20, 0x4A, 0x4A, 0x29, 0x01, 0x8D, 0x05, 0x04});  // high byte
  }
  asmRel8(&a, 0x80, "frame");  // BRA
  asmLabel(&a, "interrupt");
  asmBytes(&a, {0x40});  // RTI
  if (!asmFinish(&a, err)) return "";

  std::string rom(0x8000, '\0');
  rom = place(a, 0, rom);
  uint32_t rti = a.labels["interrupt"];
  for (size_t at = 0x1FF6; at < 0x1FFE; at += 2) {  // BRK/IRQ2, IRQ1, timer, NMI
    rom[at] = char(rti & 0xFF);
    rom[at + 1] = char(rti >> 8);
  }
  rom[0x1FFE] = 0x00;  // reset: $E000
  rom[0x1FFF] = char(0xE0);
  return rom;
}

// 32 KB LoROM. The screen shows the backdrop, colour 0, with every layer
// off; the colour is written in vertical blank only.
std::string snesRom(std::string* err) {
  Asm a;
  a.origin = 0x8000;
  asmBytes(&a, {0x78, 0x18, 0xFB});                    // SEI, CLC, XCE: native mode, 8-bit A and X
  asmBytes(&a, {0xA2, 0xFF, 0x9A});                    // LDX #$FF, TXS
  asmBytes(&a, {0xA9, 0x80, 0x8D, 0x00, 0x21});        // forced blank
  asmBytes(&a, {0x9C, 0x00, 0x42});                    // no NMI, no IRQ, no joypad reading
  asmBytes(&a, {0x9C, 0x2C, 0x21, 0x9C, 0x2D, 0x21});  // no layer on either screen
  asmBytes(&a, {0x64, 0x00});                          // STZ $00: counter
  asmBytes(&a, {0x9C, 0x21, 0x21, 0xA9, 0x1F, 0x8D, 0x22, 0x21, 0x9C, 0x22, 0x21});  // colour 0 red
  asmBytes(&a, {0xA9, 0x0F, 0x8D, 0x00, 0x21});  // display on, full brightness
  asmLabel(&a, "frame");
  asmBytes(&a, {0xAD, 0x12, 0x42});  // LDA $4212
  asmRel8(&a, 0x10, "frame");        // BPL: not in vertical blank yet
  asmBytes(&a, {0xE6, 0x00});        // INC $00
  asmBytes(&a, {0x9C, 0x21, 0x21});  // colour address 0
  asmBytes(&a,
           {0xA5, 0x00, 0x29, 0x07, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x09, 0x1F, 0x8D, 0x22, 0x21});
  asmBytes(&a, {0xA5, 0x00, 0x4A, 0x4A, 0x4A, 0x8D, 0x22, 0x21});
  asmLabel(&a, "leave");
  asmBytes(&a, {0xAD, 0x12, 0x42});
  asmRel8(&a, 0x30, "leave");  // BMI: still in vertical blank
  asmRel8(&a, 0x80, "frame");  // BRA
  asmLabel(&a, "interrupt");
  asmBytes(&a, {0x40});  // RTI
  if (!asmFinish(&a, err)) return "";

  std::string rom(0x8000, '\0');
  rom = place(a, 0, rom);
  std::string title = "KESTO TEST";
  title.resize(21, ' ');
  rom.replace(0x7FC0, 21, title);
  rom[0x7FD5] = 0x20;  // LoROM
  rom[0x7FD6] = 0x00;  // ROM only
  rom[0x7FD7] = 0x05;  // 32 KB
  rom[0x7FD9] = 0x01;  // North America: 60 Hz
  uint32_t rti = a.labels["interrupt"];
  for (size_t at = 0x7FE4; at < 0x8000; at += 2) {
    rom[at] = char(rti & 0xFF);
    rom[at + 1] = char(rti >> 8);
  }
  rom[0x7FFC] = 0x00;  // reset: $8000
  rom[0x7FFD] = char(0x80);
  // Checksum over the image with the complement fields holding a checksum
  // and its complement, whose bytes always add up to 0x1FE.
  rom[0x7FDC] = rom[0x7FDD] = char(0xFF);
  rom[0x7FDE] = rom[0x7FDF] = 0x00;
  uint16_t sum = 0;
  for (char c : rom) sum = uint16_t(sum + uint8_t(c));
  rom[0x7FDE] = char(sum & 0xFF);
  rom[0x7FDF] = char(sum >> 8);
  rom[0x7FDC] = char(~sum & 0xFF);
  rom[0x7FDD] = char((~sum >> 8) & 0xFF);
  return rom;
}
