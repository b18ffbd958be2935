/*
 * Encodes x86-64 and SSE2 instructions as bytes at a cursor that moves through a fixed buffer. The
 * public methods pick prefix, opcode and operand fields; EncodeMem and EncodeReg turn these into
 * bytes for memory and register operands, and any immediate is appended afterwards. Room is
 * claimed through Reserve before anything is written, and its first failure blocks all later
 * output, so a generator can emit a whole loop and test for overflow once at the end. Forward
 * jumps are written with an empty displacement that Bind fills in when the target is reached.
 */
#include "draw/jit/X64Emitter.h"

#include <cstring>

namespace x64 {

namespace {

// The longest instruction this emitter writes, immediates included.
constexpr size_t kMaxInstruction = 16;

// The SIB byte stores the scale as a power of two, so 8 becomes 3; 1 and unsupported values give
// 0.
uint8_t ScaleBits(int scale) {
    switch (scale) {
        case 2:
            return 1;
        case 4:
            return 2;
        case 8:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

// Only checks for room; the writers move the cursor. Failure is sticky: a later, shorter
// instruction that would still fit is refused too, so the code never continues after a gap.
bool Emitter::Reserve(size_t n) {
    if (overflowed_) return false;
    if (static_cast<size_t>(end_ - cursor_) < n) {
        overflowed_ = true;
        return false;
    }
    return true;
}

// Does no check of its own, so the caller must have reserved the four bytes. memcpy is used
// because the cursor has no particular alignment.
void Emitter::Dword(uint32_t v) {
    std::memcpy(cursor_, &v, 4);
    cursor_ += 4;
}

// Writes prefix, REX, opcode, ModRM, SIB and displacement in the order the processor demands; REX
// must directly precede the opcode. reg is a register number or, for one-operand instructions, an
// opcode extension. trailing is the count of immediate bytes the caller appends.
void Emitter::EncodeMem(uint8_t prefix, bool w, const uint8_t* opcode, int opcodeLength, int reg, const Mem& m,
                        int trailing) {
    if (!Reserve(kMaxInstruction + static_cast<size_t>(trailing))) return;
    if (prefix) Byte(prefix);
    const bool hasIndex = m.index >= 0;
    // REX carries the fourth bit of each register number: reg adds 4, index 2, base 1, and w adds
    // 8 for 64-bit operands.
    uint8_t rex =
        0x40 | (w ? 8 : 0) | ((reg & 8) ? 4 : 0) | ((hasIndex && (m.index & 8)) ? 2 : 0) | ((m.base & 8) ? 1 : 0);
    if (rex != 0x40) Byte(rex);
    for (int i = 0; i < opcodeLength; ++i) Byte(opcode[i]);
    // rbp and r13 as a base have no displacement-free form (that encoding is
    // rip-relative); rsp and r12 always need a SIB byte.
    uint8_t mod;
    if (m.disp == 0 && (m.base & 7) != 5)
        mod = 0;
    else if (m.disp >= -128 && m.disp <= 127)
        mod = 1;
    else
        mod = 2;
    // The value 4 in the r/m field announces a SIB byte, which is why a base ending in 100 can't
    // be encoded directly.
    const bool sib = hasIndex || (m.base & 7) == 4;
    Byte(static_cast<uint8_t>((mod << 6) | ((reg & 7) << 3) | (sib ? 4 : (m.base & 7))));
    if (sib) {
        // Index 4 without its REX bit means no index: base r12 alone gives SIB 0x24. So rsp can't
        // serve as an index, while r12 can.
        const uint8_t index = hasIndex ? (m.index & 7) : 4;
        Byte(static_cast<uint8_t>((ScaleBits(m.scale) << 6) | (index << 3) | (m.base & 7)));
    }
    if (mod == 1)
        Byte(static_cast<uint8_t>(static_cast<int8_t>(m.disp)));
    else if (mod == 2)
        Dword(static_cast<uint32_t>(m.disp));
}

// The register form has mod 3 and puts rm in the r/m field. Mov64(r8, rdi) becomes 4C 8B C7.
void Emitter::EncodeReg(uint8_t prefix, bool w, const uint8_t* opcode, int opcodeLength, int reg, int rm,
                        int trailing) {
    if (!Reserve(kMaxInstruction + static_cast<size_t>(trailing))) return;
    if (prefix) Byte(prefix);
    uint8_t rex = 0x40 | (w ? 8 : 0) | ((reg & 8) ? 4 : 0) | ((rm & 8) ? 1 : 0);
    if (rex != 0x40) Byte(rex);
    for (int i = 0; i < opcodeLength; ++i) Byte(opcode[i]);
    Byte(static_cast<uint8_t>(0xC0 | ((reg & 7) << 3) | (rm & 7)));
}

// ---- general-purpose ----

void Emitter::Push(Reg r) {
    if (!Reserve(2)) return;
    if (r & 8) Byte(0x41);
    Byte(static_cast<uint8_t>(0x50 + (r & 7)));
}

void Emitter::Pop(Reg r) {
    if (!Reserve(2)) return;
    if (r & 8) Byte(0x41);
    Byte(static_cast<uint8_t>(0x58 + (r & 7)));
}

void Emitter::Ret() {
    if (Reserve(1)) Byte(0xC3);
}

void Emitter::MovLoad32(Reg dst, Mem src) {
    const uint8_t op[] = {0x8B};
    EncodeMem(0, false, op, 1, dst, src, 0);
}

void Emitter::MovLoad64(Reg dst, Mem src) {
    const uint8_t op[] = {0x8B};
    EncodeMem(0, true, op, 1, dst, src, 0);
}

// Opcode 0x89 stores, so the source goes into the reg field. A mov leaves the flags alone, which
// lets GenerateStretched store a sum between its add and the adc that needs the carry.
void Emitter::MovStore32(Mem dst, Reg src) {
    const uint8_t op[] = {0x89};
    EncodeMem(0, false, op, 1, src, dst, 0);
}

// Writing a 32-bit register clears its upper half, so the result can serve as a 64-bit value.
void Emitter::Mov32(Reg dst, Reg src) {
    const uint8_t op[] = {0x8B};
    EncodeReg(0, false, op, 1, dst, src, 0);
}

void Emitter::Mov64(Reg dst, Reg src) {
    const uint8_t op[] = {0x8B};
    EncodeReg(0, true, op, 1, dst, src, 0);
}

void Emitter::MovImm32(Reg dst, uint32_t imm) {
    if (!Reserve(6)) return;
    if (dst & 8) Byte(0x41);
    Byte(static_cast<uint8_t>(0xB8 + (dst & 7)));
    Dword(imm);
}

// Always the full ten-byte form, low half first, whatever the value.
void Emitter::MovImm64(Reg dst, uint64_t imm) {
    if (!Reserve(10)) return;
    Byte(static_cast<uint8_t>(0x48 | ((dst & 8) ? 1 : 0)));
    Byte(static_cast<uint8_t>(0xB8 + (dst & 7)));
    Dword(static_cast<uint32_t>(imm));
    Dword(static_cast<uint32_t>(imm >> 32));
}

void Emitter::MovzxByte(Reg dst, Mem src) {
    const uint8_t op[] = {0x0F, 0xB6};
    EncodeMem(0, false, op, 2, dst, src, 0);
}

// Sign extension matters because the x index of a mirrored stretched loop counts down from 0.
void Emitter::Movsxd(Reg dst, Reg src) {
    const uint8_t op[] = {0x63};
    EncodeReg(0, true, op, 1, dst, src, 0);
}

void Emitter::Lea(Reg dst, Mem src) {
    const uint8_t op[] = {0x8D};
    EncodeMem(0, true, op, 1, dst, src, 0);
}

// op is the hardware's operation number: times 8 plus 3 it selects the opcode with a register
// destination, and AluImm32 puts the same number in the reg field.
void Emitter::AluLoad32(Alu op, Reg dst, Mem src) {
    const uint8_t code[] = {static_cast<uint8_t>(op * 8 + 3)};
    EncodeMem(0, false, code, 1, dst, src, 0);
}

void Emitter::AluLoad64(Alu op, Reg dst, Mem src) {
    const uint8_t code[] = {static_cast<uint8_t>(op * 8 + 3)};
    EncodeMem(0, true, code, 1, dst, src, 0);
}

void Emitter::Alu32(Alu op, Reg dst, Reg src) {
    const uint8_t code[] = {static_cast<uint8_t>(op * 8 + 3)};
    EncodeReg(0, false, code, 1, dst, src, 0);
}

void Emitter::Alu64(Alu op, Reg dst, Reg src) {
    const uint8_t code[] = {static_cast<uint8_t>(op * 8 + 3)};
    EncodeReg(0, true, code, 1, dst, src, 0);
}

// 0x83 sign-extends a one-byte immediate: 4 takes the short form, 0x00FFFFFF the four-byte one.
void Emitter::AluImm32(Alu op, Reg dst, int32_t imm) {
    const bool small = imm >= -128 && imm <= 127;
    const uint8_t code[] = {static_cast<uint8_t>(small ? 0x83 : 0x81)};
    const size_t before = Size();
    EncodeReg(0, false, code, 1, op, dst, small ? 1 : 4);
    // An unchanged size means EncodeReg was refused, so the immediate must not be written either.
    if (Size() == before) return;
    if (small)
        Byte(static_cast<uint8_t>(static_cast<int8_t>(imm)));
    else
        Dword(static_cast<uint32_t>(imm));
}

// Even the long form holds only 32 bits, which the processor sign-extends to 64.
void Emitter::AluImm64(Alu op, Reg dst, int32_t imm) {
    const bool small = imm >= -128 && imm <= 127;
    const uint8_t code[] = {static_cast<uint8_t>(small ? 0x83 : 0x81)};
    const size_t before = Size();
    EncodeReg(0, true, code, 1, op, dst, small ? 1 : 4);
    if (Size() == before) return;
    if (small)
        Byte(static_cast<uint8_t>(static_cast<int8_t>(imm)));
    else
        Dword(static_cast<uint32_t>(imm));
}

void Emitter::ShlImm32(Reg r, uint8_t count) {
    const uint8_t code[] = {0xC1};
    const size_t before = Size();
    EncodeReg(0, false, code, 1, 4, r, 1);
    if (Size() != before) Byte(count);
}

void Emitter::ShrImm32(Reg r, uint8_t count) {
    const uint8_t code[] = {0xC1};
    const size_t before = Size();
    EncodeReg(0, false, code, 1, 5, r, 1);
    if (Size() != before) Byte(count);
}

// test has no sign-extended byte form, so the mask always takes four bytes.
void Emitter::TestImm32(Reg r, uint32_t imm) {
    const uint8_t code[] = {0xF7};
    const size_t before = Size();
    EncodeReg(0, false, code, 1, 0, r, 4);
    if (Size() != before) Dword(imm);
}

void Emitter::Dec32(Reg r) {
    const uint8_t code[] = {0xFF};
    EncodeReg(0, false, code, 1, 1, r, 0);
}

// Sets the zero flag that the jnz closing the row loop reads.
void Emitter::DecMem32(Mem m) {
    const uint8_t code[] = {0xFF};
    EncodeMem(0, false, code, 1, 1, m, 0);
}

// Keeps the low 64 bits of a signed product, so a negative stride works.
void Emitter::Imul64Load(Reg dst, Mem src) {
    const uint8_t op[] = {0x0F, 0xAF};
    EncodeMem(0, true, op, 2, dst, src, 0);
}

// Returns the offset just past the displacement, for Bind, or 0 when there was no room.
size_t Emitter::Jcc(Cond cond) {
    if (!Reserve(6)) return 0;
    Byte(0x0F);
    Byte(static_cast<uint8_t>(0x80 | cond));
    Dword(0);
    return Size();
}

size_t Emitter::Jmp() {
    if (!Reserve(5)) return 0;
    Byte(0xE9);
    Dword(0);
    return Size();
}

// Points the jump at the current end of the code. The 0 returned by a refused jump is ignored
// here.
void Emitter::Bind(size_t jump) {
    // jump is the offset just past the 32-bit displacement.
    if (overflowed_ || jump < 4) return;
    // Displacements count from the end of the jump: with jump 100 and size 112, 12 is written at
    // offset 96.
    const int32_t rel = static_cast<int32_t>(Size() - jump);
    std::memcpy(begin_ + jump - 4, &rel, 4);
}

// ---- SSE2 ----

void Emitter::Op(Sse op, Xmm dst, Xmm src) {
    // The high byte of the Sse value is the prefix and the low byte the opcode after 0x0F: 0x66EF
    // would give 66 0F EF.
    const uint8_t code[] = {0x0F, static_cast<uint8_t>(static_cast<uint16_t>(op) & 0xFF)};
    EncodeReg(static_cast<uint8_t>(static_cast<uint16_t>(op) >> 8), false, code, 2, dst, src, 0);
}

void Emitter::MovdLoad(Xmm dst, Mem src) {
    const uint8_t code[] = {0x0F, 0x6E};
    EncodeMem(0x66, false, code, 2, dst, src, 0);
}

void Emitter::MovdFromReg(Xmm dst, Reg src) {
    const uint8_t code[] = {0x0F, 0x6E};
    EncodeReg(0x66, false, code, 2, dst, src, 0);
}

// Opcode 0x7E keeps the xmm register in the reg field, hence the swapped operands.
void Emitter::MovdToReg(Reg dst, Xmm src) {
    const uint8_t code[] = {0x0F, 0x7E};
    EncodeReg(0x66, false, code, 2, src, dst, 0);
}

void Emitter::MovqFromReg(Xmm dst, Reg src) {
    const uint8_t code[] = {0x0F, 0x6E};
    EncodeReg(0x66, true, code, 2, dst, src, 0);
}

// Loads eight bytes, clears the upper half and needs no alignment.
void Emitter::MovqLoad(Xmm dst, Mem src) {
    const uint8_t code[] = {0x0F, 0x7E};
    EncodeMem(0xF3, false, code, 2, dst, src, 0);
}

// The 2 is the opcode extension for a logical right shift; the shifted register sits in the r/m
// field.
void Emitter::PsrlwImm(Xmm r, uint8_t count) {
    const uint8_t code[] = {0x0F, 0x71};
    const size_t before = Size();
    EncodeReg(0x66, false, code, 2, 2, r, 1);
    if (Size() != before) Byte(count);
}

void Emitter::PsrldImm(Xmm r, uint8_t count) {
    const uint8_t code[] = {0x0F, 0x72};
    const size_t before = Size();
    EncodeReg(0x66, false, code, 2, 2, r, 1);
    if (Size() != before) Byte(count);
}

// order holds two bits per destination lane, so 0x55 copies lane 1 into all four.
void Emitter::Pshufd(Xmm dst, Xmm src, uint8_t order) {
    const uint8_t code[] = {0x0F, 0x70};
    const size_t before = Size();
    EncodeReg(0x66, false, code, 2, dst, src, 1);
    if (Size() != before) Byte(order);
}

// Rearranges just the low four words; the upper four are copied from src unchanged.
void Emitter::Pshuflw(Xmm dst, Xmm src, uint8_t order) {
    const uint8_t code[] = {0x0F, 0x70};
    const size_t before = Size();
    EncodeReg(0xF2, false, code, 2, dst, src, 1);
    if (Size() != before) Byte(order);
}

// Unlike MovdToReg, the general register is in the reg field here. The word is zero-extended.
void Emitter::Pextrw(Reg dst, Xmm src, uint8_t lane) {
    const uint8_t code[] = {0x0F, 0xC5};
    const size_t before = Size();
    EncodeReg(0x66, false, code, 2, dst, src, 1);
    if (Size() != before) Byte(lane);
}

}  // namespace x64
