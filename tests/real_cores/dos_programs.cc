#include "dos_programs.h"

#include "asm.h"

namespace {

// Variables, in the program's segment well past its code.
constexpr int kColour = 0x1000;    // byte: the background colour
constexpr int kPointerX = 0x1002;  // word: where the pointer was drawn
constexpr int kPointerY = 0x1004;  // word

int lo(int v) { return v & 0xFF; }
int hi(int v) { return (v >> 8) & 0xFF; }

// Waits for the start of the next vertical retrace: first for the current
// one to end, then for the next to begin (input status port 3DAh, bit 3).
void waitRetrace(Asm* a, const std::string& name) {
  asmBytes(a, {0xBA, 0xDA, 0x03});  // MOV DX,3DAh
  asmLabel(a, name + "_out");
  asmBytes(a, {0xEC, 0xA8, 0x08});  // IN AL,DX; TEST AL,8
  asmRel8(a, 0x75, name + "_out");  // JNZ
  asmLabel(a, name + "_in");
  asmBytes(a, {0xEC, 0xA8, 0x08});
  asmRel8(a, 0x74, name + "_in");  // JZ
}

}  // namespace

std::string dosPaintProgram(std::string* err) {
  Asm a;
  a.origin = 0x100;
  asmBytes(&a, {0xB8, 0x13, 0x00, 0xCD, 0x10});  // MOV AX,13h; INT 10h: 320 x 200 x 256
  // Mouse: reset the driver, x range 0..319, y range 0..199, pointer to the centre.
  asmBytes(&a, {0x31, 0xC0, 0xCD, 0x33});                                      // XOR AX,AX; INT 33h
  asmBytes(&a, {0xB8, 0x07, 0x00, 0x31, 0xC9, 0xBA, 0x3F, 0x01, 0xCD, 0x33});  // AX=7 CX=0 DX=319
  asmBytes(&a, {0xB8, 0x08, 0x00, 0x31, 0xC9, 0xBA, 0xC7, 0x00, 0xCD, 0x33});  // AX=8 CX=0 DX=199
  asmBytes(&a,
           {0xB8, 0x04, 0x00, 0xB9, 160, 0x00, 0xBA, 100, 0x00, 0xCD, 0x33});  // AX=4 CX=160 DX=100
  // Speaker: PIT channel 2 as a square wave of 1193182 / 2712 = 440 Hz, gate and speaker on.
  asmBytes(&a, {0xB0, 0xB6, 0xE6, 0x43});              // MOV AL,0B6h; OUT 43h,AL
  asmBytes(&a, {0xB8, 0x98, 0x0A});                    // MOV AX,2712
  asmBytes(&a, {0xE6, 0x42, 0x88, 0xE0, 0xE6, 0x42});  // OUT 42h,AL; MOV AL,AH; OUT 42h,AL
  asmBytes(&a, {0xE4, 0x61, 0x0C, 0x03, 0xE6, 0x61});  // IN AL,61h; OR AL,3; OUT 61h,AL
  asmBytes(&a, {0xB8, 0x00, 0xA0, 0x8E, 0xC0});        // MOV AX,0A000h; MOV ES,AX: video memory
  asmBytes(&a, {0xC6, 0x06, lo(kColour), hi(kColour), 0x01});           // colour = 1
  asmBytes(&a, {0xC7, 0x06, lo(kPointerX), hi(kPointerX), 160, 0x00});  // pointer x = 160
  asmBytes(&a, {0xC7, 0x06, lo(kPointerY), hi(kPointerY), 100, 0x00});  // pointer y = 100
  asmRel16(&a, 0xE8, "fill");

  asmLabel(&a, "main");
  asmBytes(&a, {0xB4, 0x01, 0xCD, 0x16});  // MOV AH,1; INT 16h: a key waiting?
  asmRel8(&a, 0x74, "no_key");             // JZ
  asmBytes(&a, {0x30, 0xE4, 0xCD, 0x16});  // XOR AH,AH; INT 16h: take it, AL = ASCII
  asmBytes(&a, {0x3C, 'm'});               // CMP AL,'m'
  asmRel8(&a, 0x74, "switch");             // JE
  asmBytes(&a, {0x24, 0x0F, 0xA2, lo(kColour), hi(kColour)});  // AND AL,0Fh; MOV [colour],AL
  asmRel16(&a, 0xE8, "fill");
  asmLabel(&a, "no_key");
  waitRetrace(&a, "main_retrace");
  // Erase the pointer where it was, then draw it where the mouse is now.
  asmBytes(&a, {0xA0, lo(kColour), hi(kColour)});            // MOV AL,[colour]
  asmBytes(&a, {0x8B, 0x1E, lo(kPointerX), hi(kPointerX)});  // MOV BX,[x]
  asmBytes(&a, {0x8B, 0x0E, lo(kPointerY), hi(kPointerY)});  // MOV CX,[y]
  asmRel16(&a, 0xE8, "square");
  asmBytes(&a, {0xB8, 0x03, 0x00, 0xCD, 0x33});  // MOV AX,3; INT 33h: CX = x, DX = y, BX = buttons
  asmBytes(&a, {0x89, 0x0E, lo(kPointerX), hi(kPointerX)});  // MOV [x],CX
  asmBytes(&a, {0x89, 0x16, lo(kPointerY), hi(kPointerY)});  // MOV [y],DX
  asmBytes(&a, {0x83, 0xE3, 0x01, 0x89, 0xDE});  // AND BX,1; MOV SI,BX: left button held
  // The driver counts presses: a click that came and went since the last
  // retrace shows as well.
  asmBytes(&a, {0xB8, 0x05, 0x00, 0x31, 0xDB, 0xCD,
                0x33});                    // MOV AX,5; XOR BX,BX; INT 33h: BX = presses
  asmBytes(&a, {0x09, 0xDE, 0xB0, 0x0F});  // OR SI,BX; MOV AL,15: held or pressed?
  asmRel8(&a, 0x74, "released");           // JZ
  asmBytes(&a, {0xB0, 0x0E});              // MOV AL,14
  asmLabel(&a, "released");
  asmBytes(&a, {0x8B, 0x1E, lo(kPointerX), hi(kPointerX)});  // MOV BX,[x]
  asmBytes(&a, {0x8B, 0x0E, lo(kPointerY), hi(kPointerY)});  // MOV CX,[y]
  asmRel16(&a, 0xE8, "square");
  asmRel16(&a, 0xE9, "main");

  // square: an 8 x 8 block of colour AL with its top left at (BX, CX).
  asmLabel(&a, "square");
  asmBytes(&a, {0x50, 0x89, 0xC8, 0xBA, 0x40, 0x01, 0xF7, 0xE2});  // PUSH AX; AX = CX * 320
  asmBytes(&a, {0x01, 0xD8, 0x89, 0xC7, 0x58});                    // ADD AX,BX; MOV DI,AX; POP AX
  asmBytes(&a, {0xBA, 0x08, 0x00});                                // MOV DX,8: rows
  asmLabel(&a, "square_row");
  asmBytes(&a, {0xB9, 0x08, 0x00, 0xF3, 0xAA});  // MOV CX,8; REP STOSB
  asmBytes(&a, {0x81, 0xC7, 0x38, 0x01, 0x4A});  // ADD DI,312; DEC DX
  asmRel8(&a, 0x75, "square_row");               // JNZ
  asmBytes(&a, {0xC3});                          // RET

  // fill: the whole screen in the background colour.
  asmLabel(&a, "fill");
  asmBytes(&a, {0x31, 0xFF, 0xA0, lo(kColour), hi(kColour)});  // XOR DI,DI; MOV AL,[colour]
  asmBytes(
      &a, {0x88, 0xC4, 0xB9, 0x00, 0x7D, 0xF3, 0xAB, 0xC3});  // MOV AH,AL; CX=32000; REP STOSW; RET

  // switch: 640 x 480 x 16, then one byte of video memory changes per retrace.
  asmLabel(&a, "switch");
  asmBytes(&a, {0xB8, 0x12, 0x00, 0xCD, 0x10});  // MOV AX,12h; INT 10h
  asmLabel(&a, "high");
  waitRetrace(&a, "high_retrace");
  asmBytes(&a, {0x26, 0xFE, 0x06, 0x00, 0x00});  // INC BYTE ES:[0]
  asmRel8(&a, 0xEB, "high");                     // JMP SHORT
  if (!asmFinish(&a, err)) return "";
  return std::string(a.code.begin(), a.code.end());
}

std::string dosDiscReaderProgram(std::string* err) {
  constexpr int kRead = 0x1002;  // byte: what the file gave
  Asm a;
  a.origin = 0x100;
  asmBytes(&a, {0xB8, 0x13, 0x00, 0xCD, 0x10});  // MOV AX,13h; INT 10h: 320 x 200 x 256
  asmBytes(&a, {0xB8, 0x00, 0xA0, 0x8E, 0xC0});  // MOV AX,0A000h; MOV ES,AX: video memory
  asmBytes(&a, {0xC6, 0x06, lo(kColour), hi(kColour), 0x01});  // colour = 1
  asmRel16(&a, 0xE8, "fill");

  asmLabel(&a, "main");
  asmBytes(&a, {0xB9, 0x08, 0x00});  // MOV CX,8
  asmLabel(&a, "pause");
  waitRetrace(&a, "pause_retrace");
  asmRel8(&a, 0xE2, "pause");                              // LOOP
  asmBytes(&a, {0xC6, 0x06, lo(kRead), hi(kRead), 0x00});  // read = 0
  asmBytes(&a, {0xB8, 0x00, 0x3D});                        // MOV AX,3D00h: open for reading
  asmAbs16(&a, 0xBA, "name");                              // MOV DX,name
  asmBytes(&a, {0xCD, 0x21});                              // INT 21h
  asmRel8(&a, 0x72, "main");                               // JC: no such file (yet)
  asmBytes(&a, {0x89, 0xC3});                              // MOV BX,AX: the handle
  asmBytes(&a, {0xB4, 0x3F, 0xB9, 0x01, 0x00});            // MOV AH,3Fh; MOV CX,1
  asmBytes(&a, {0xBA, lo(kRead), hi(kRead), 0xCD, 0x21});  // MOV DX,read; INT 21h
  asmBytes(&a, {0xB4, 0x3E, 0xCD, 0x21});                  // MOV AH,3Eh; INT 21h: close
  asmBytes(&a, {0xA0, lo(kRead), hi(kRead), 0x24, 0x0F});  // MOV AL,[read]; AND AL,0Fh
  asmRel8(&a, 0x74, "main");                               // JZ: nothing read
  asmBytes(&a, {0x3A, 0x06, lo(kColour), hi(kColour)});    // CMP AL,[colour]
  asmRel8(&a, 0x74, "main");                               // JE: already shown
  asmBytes(&a, {0xA2, lo(kColour), hi(kColour)});          // MOV [colour],AL
  asmRel16(&a, 0xE8, "fill");
  asmRel16(&a, 0xE9, "main");

  // fill: the whole screen in the colour.
  asmLabel(&a, "fill");
  asmBytes(&a, {0x31, 0xFF, 0xA0, lo(kColour), hi(kColour)});  // XOR DI,DI; MOV AL,[colour]
  asmBytes(
      &a, {0x88, 0xC4, 0xB9, 0x00, 0x7D, 0xF3, 0xAB, 0xC3});  // MOV AH,AL; CX=32000; REP STOSW; RET

  asmLabel(&a, "name");
  for (char c : std::string("A:\\DISC.TXT")) asmBytes(&a, {c});
  asmBytes(&a, {0});
  if (!asmFinish(&a, err)) return "";
  return std::string(a.code.begin(), a.code.end());
}

std::string dosCountProgram(std::string* err) {
  constexpr int kCount = 0x1000;  // dword: the count
  Asm a;
  a.origin = 0x100;
  asmBytes(&a, {0xB8, 0x13, 0x00, 0xCD, 0x10});  // MOV AX,13h; INT 10h: 320 x 200 x 256
  asmBytes(&a, {0xB8, 0x00, 0xA0, 0x8E, 0xC0});  // MOV AX,0A000h; MOV ES,AX: video memory
  asmBytes(&a, {0xC7, 0x06, lo(kCount), hi(kCount), 0x00, 0x00});          // count low = 0
  asmBytes(&a, {0xC7, 0x06, lo(kCount + 2), hi(kCount + 2), 0x00, 0x00});  // count high = 0
  asmLabel(&a, "count");
  asmBytes(&a, {0x83, 0x06, lo(kCount), hi(kCount), 0x01});          // ADD WORD [count],1
  asmBytes(&a, {0x83, 0x16, lo(kCount + 2), hi(kCount + 2), 0x00});  // ADC WORD [count+2],0
  asmBytes(&a, {0xA1, lo(kCount), hi(kCount)});                      // MOV AX,[count]
  asmBytes(&a, {0x8B, 0x16, lo(kCount + 2), hi(kCount + 2)});        // MOV DX,[count+2]
  asmBytes(&a, {0x31, 0xFF, 0xB9, 0x20, 0x00});                      // XOR DI,DI; MOV CX,32
  asmLabel(&a, "bit");
  asmBytes(&a, {0xB3, 0x00});              // MOV BL,0
  asmBytes(&a, {0xD1, 0xEA, 0xD1, 0xD8});  // SHR DX,1; RCR AX,1: the next bit in CF
  asmRel8(&a, 0x73, "clear");              // JNC
  asmBytes(&a, {0xB3, 0x0F});              // MOV BL,15
  asmLabel(&a, "clear");
  asmBytes(&a, {0x26, 0x88, 0x1D, 0x47});  // MOV ES:[DI],BL; INC DI
  asmRel8(&a, 0xE2, "bit");                // LOOP
  asmRel16(&a, 0xE9, "count");             // JMP
  if (!asmFinish(&a, err)) return "";
  return std::string(a.code.begin(), a.code.end());
}
