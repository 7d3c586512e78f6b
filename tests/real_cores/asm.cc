/*
 * Code bytes are appended in order, with zeros where a branch needs its label, so a label may be
 * defined after its use. Each such spot is queued as a fixup, which asmFinish patches in place.
 * Set origin before the first label: labels hold absolute addresses, while fixups hold offsets
 * into the code.
 */
#include "asm.h"

uint32_t asmHere(const Asm& a) { return a.origin + uint32_t(a.code.size()); }

void asmBytes(Asm* a, const std::vector<int>& bytes) {
  for (int b : bytes) a->code.push_back(uint8_t(b));
}

void asmLabel(Asm* a, const std::string& name) { a->labels[name] = asmHere(*a); }

void asmRel8(Asm* a, int opcode, const std::string& label) {
  // Queued before the bytes go in, while the code size is still the opcode's own offset.
  a->fixups.push_back({a->code.size(), Asm::Fix::kRel8, label});
  asmBytes(a, {opcode, 0});
}

void asmRel16(Asm* a, int opcode, const std::string& label) {
  a->fixups.push_back({a->code.size(), Asm::Fix::kRel16, label});
  asmBytes(a, {opcode, 0, 0});
}

void asmAbs16(Asm* a, int opcode, const std::string& label) {
  a->fixups.push_back({a->code.size(), Asm::Fix::kAbs16, label});
  asmBytes(a, {opcode, 0, 0});
}

void asmArm(Asm* a, uint32_t word) {
  for (int i = 0; i < 4; ++i) a->code.push_back(uint8_t(word >> (8 * i)));
}

void asmArmBranch(Asm* a, uint32_t cond, const std::string& label) {
  a->fixups.push_back({a->code.size(), Asm::Fix::kArmBranch, label});
  asmArm(a, (cond << 28) | 0x0A000000u);
}

bool asmFinish(Asm* a, std::string* err) {
  for (const Asm::Fixup& f : a->fixups) {
    auto found = a->labels.find(f.label);
    if (found == a->labels.end()) {
      *err = "unknown label " + f.label;
      return false;
    }
    int64_t target = found->second;
    int64_t at = int64_t(a->origin) + int64_t(f.at);
    if (f.kind == Asm::Fix::kRel8) {
      // The instruction takes 2 bytes, so a branch to itself gives -2, stored as 0xFE.
      int64_t offset = target - (at + 2);
      if (offset < -128 || offset > 127) {
        *err = "branch to " + f.label + " out of range";
        return false;
      }
      a->code[f.at + 1] = uint8_t(int8_t(offset));
    } else if (f.kind == Asm::Fix::kRel16) {
      int64_t offset = target - (at + 3);
      if (offset < -32768 || offset > 32767) {
        *err = "branch to " + f.label + " out of range";
        return false;
      }
      a->code[f.at + 1] = uint8_t(offset);
      a->code[f.at + 2] = uint8_t(offset >> 8);
    } else if (f.kind == Asm::Fix::kAbs16) {
      a->code[f.at + 1] = uint8_t(target);
      a->code[f.at + 2] = uint8_t(target >> 8);
    } else {
      // ARM counts in words from 8 bytes past the instruction: a branch to itself gives -2, stored
      // as 0xFFFFFE.
      int64_t words = (target - (at + 8)) / 4;
      uint32_t imm = uint32_t(words) & 0x00FFFFFFu;
      // The fourth byte, with the condition and opcode, stays as emitted.
      for (int i = 0; i < 3; ++i) a->code[f.at + size_t(i)] = uint8_t(imm >> (8 * i));
    }
  }
  return true;
}
