// A few lines of machine code with labels, for the test programs the
// real-core tests build: bytes go in as written, branches name a label and
// are resolved at the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Asm {
  uint32_t origin = 0;  // address of the first byte
  std::vector<uint8_t> code;
  std::map<std::string, uint32_t> labels;

  enum class Fix { kRel8, kRel16, kAbs16, kArmBranch };
  struct Fixup {
    size_t at;  // of the opcode
    Fix kind;
    std::string label;
  };
  std::vector<Fixup> fixups;
};

uint32_t asmHere(const Asm& a);
void asmBytes(Asm* a, const std::vector<int>& bytes);
void asmLabel(Asm* a, const std::string& name);
// An 8-bit relative branch (6502 family, SM83 JR, x86 short jumps): opcode,
// then the offset from the end of the instruction.
void asmRel8(Asm* a, int opcode, const std::string& label);
// An opcode followed by a 16-bit offset from the end of the instruction
// (x86 near CALL and JMP).
void asmRel16(Asm* a, int opcode, const std::string& label);
// An opcode followed by the label's 16-bit little-endian address (JMP).
void asmAbs16(Asm* a, int opcode, const std::string& label);
// One 32-bit ARM instruction, little-endian.
void asmArm(Asm* a, uint32_t word);
// An ARM B with condition `cond` (0xE always, 0x0 EQ, 0x1 NE) to the label.
void asmArmBranch(Asm* a, uint32_t cond, const std::string& label);

// Resolves every branch. False with *err for an unknown label or an offset
// out of range.
bool asmFinish(Asm* a, std::string* err);
