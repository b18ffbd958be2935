#pragma once
#include <cstddef>
#include <cstdint>

// A small x86-64 assembler for the generated blitters: the general-purpose and
// SSE2 instructions the pixel loops need, written into a fixed buffer. Every
// write checks the room left; once an instruction does not fit the emitter is
// marked overflowed and writes nothing more, so a generator can emit freely and
// look at Overflowed() once at the end.
namespace x64 {

enum Reg : int { rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8, r9, r10, r11, r12, r13, r14, r15 };
enum Xmm : int { xmm0, xmm1, xmm2, xmm3, xmm4, xmm5, xmm6, xmm7, xmm8, xmm9, xmm10, xmm11, xmm12, xmm13, xmm14, xmm15 };

// A memory operand [base + index * scale + disp] (index < 0: none).
struct Mem {
    int base;
    int32_t disp = 0;
    int index = -1;
    int scale = 1;
};
inline Mem Ptr(Reg base, int32_t disp = 0) {
    return Mem{base, disp};
}
inline Mem Ptr(Reg base, Reg index, int scale, int32_t disp = 0) {
    return Mem{base, disp, index, scale};
}

// Condition codes of Jcc.
enum Cond : uint8_t { CondZ = 0x4, CondNz = 0x5 };

// Two-operand ALU operations (the /digit of the 0x81/0x83 forms; the
// register forms use digit * 8 + 3).
enum Alu : int { AluAdd = 0, AluOr = 1, AluAdc = 2, AluSbb = 3, AluAnd = 4, AluSub = 5, AluXor = 6, AluCmp = 7 };

// SSE2 operations on xmm registers, as (prefix, opcode after 0x0F).
enum class Sse : uint16_t {
    Movdqa = 0x666F,
    Punpcklbw = 0x6660,
    Packuswb = 0x6667,
    Paddb = 0x66FC,
    Paddw = 0x66FD,
    Paddd = 0x66FE,
    Psubw = 0x66F9,
    Pmullw = 0x66D5,
    Pmaddwd = 0x66F5,
    Pmaxsw = 0x66EE,
    Pminsw = 0x66EA,
    Pxor = 0x66EF,
};

class Emitter {
public:
    Emitter(uint8_t* buffer, size_t capacity) : begin_(buffer), cursor_(buffer), end_(buffer + capacity) {}

    uint8_t* Begin() const { return begin_; }
    uint8_t* Cursor() const { return cursor_; }
    size_t Size() const { return static_cast<size_t>(cursor_ - begin_); }
    bool Overflowed() const { return overflowed_; }
    // Room for n more bytes (marks the emitter overflowed when there is none).
    bool Reserve(size_t n);
    // Moves the cursor past bytes written directly (after Reserve).
    void Advance(size_t n) { cursor_ += n; }

    // ---- general-purpose ----
    void Push(Reg r);
    void Pop(Reg r);
    void Ret();
    void MovLoad32(Reg dst, Mem src);   // mov r32, [m]
    void MovLoad64(Reg dst, Mem src);   // mov r64, [m]
    void MovStore32(Mem dst, Reg src);  // mov [m], r32
    void Mov32(Reg dst, Reg src);       // mov r32, r32
    void Mov64(Reg dst, Reg src);       // mov r64, r64
    void MovImm32(Reg dst, uint32_t imm);
    void MovImm64(Reg dst, uint64_t imm);
    void MovzxByte(Reg dst, Mem src);  // movzx r32, byte [m]
    void Movsxd(Reg dst, Reg src);     // movsxd r64, r32
    void Lea(Reg dst, Mem src);
    void AluLoad32(Alu op, Reg dst, Mem src);  // op r32, [m]
    void AluLoad64(Alu op, Reg dst, Mem src);  // op r64, [m]
    void Alu32(Alu op, Reg dst, Reg src);      // op r32, r32
    void Alu64(Alu op, Reg dst, Reg src);      // op r64, r64
    void AluImm32(Alu op, Reg dst, int32_t imm);
    void AluImm64(Alu op, Reg dst, int32_t imm);  // sign-extended immediate
    void ShlImm32(Reg r, uint8_t count);
    void ShrImm32(Reg r, uint8_t count);
    void TestImm32(Reg r, uint32_t imm);
    void Dec32(Reg r);
    void DecMem32(Mem m);
    void Imul64Load(Reg dst, Mem src);  // imul r64, [m]
    // Forward jumps: the returned position is patched by Bind.
    size_t Jcc(Cond cond);
    size_t Jmp();
    void Bind(size_t jump);

    // ---- SSE2 ----
    void Op(Sse op, Xmm dst, Xmm src);
    void MovdLoad(Xmm dst, Mem src);     // movd xmm, [m]
    void MovdFromReg(Xmm dst, Reg src);  // movd xmm, r32
    void MovdToReg(Reg dst, Xmm src);    // movd r32, xmm
    void MovqFromReg(Xmm dst, Reg src);  // movq xmm, r64
    void MovqLoad(Xmm dst, Mem src);     // movq xmm, [m] (upper half cleared)
    void PsrlwImm(Xmm r, uint8_t count);
    void PsrldImm(Xmm r, uint8_t count);
    void Pshufd(Xmm dst, Xmm src, uint8_t order);
    void Pshuflw(Xmm dst, Xmm src, uint8_t order);
    void Pextrw(Reg dst, Xmm src, uint8_t lane);

private:
    void Byte(uint8_t b) { *cursor_++ = b; }
    void Dword(uint32_t v);
    // Optional REX, opcode bytes and ModRM for a register and a memory operand
    // (or a second register when rm >= 0). Legacy prefix first when non-zero.
    void EncodeMem(uint8_t prefix, bool w, const uint8_t* opcode, int opcodeLength, int reg, const Mem& m,
                   int trailing);
    void EncodeReg(uint8_t prefix, bool w, const uint8_t* opcode, int opcodeLength, int reg, int rm, int trailing);

    uint8_t* begin_;
    uint8_t* cursor_;
    uint8_t* end_;
    bool overflowed_ = false;
};

}  // namespace x64
