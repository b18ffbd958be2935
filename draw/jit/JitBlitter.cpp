#include "draw/jit/JitBlitter.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "draw/raster/GraphicsEnv.h"
#include "draw/raster/PixelTables.h"
#include "draw/raster/RasterOps.h"
#include "foundation/DebugOutput.h"

using namespace x64;

namespace {

// Bit 0x40 alone of DrawColor selects the tint step.
constexpr uint32_t kTint = 0x40;

uint32_t ModeOf(uint32_t flags) {
    const uint32_t mode = flags & DrawBlendMask;
    return mode == 7 ? 0 : mode;  // 7 is refused before generation
}
bool Composites(uint32_t flags) {
    return ModeOf(flags) == 0 && (flags & DrawDestAlpha);
}
// Without per-pixel coverage the weight of the blend is the same for every
// pixel and is loaded once.
bool ConstantWeight(uint32_t flags) {
    return !(flags & DrawSourceAlpha) && !Composites(flags);
}

// d += floor((s - d) * w / 256) per lane (t is clobbered).
void EmitMix(Emitter& e, Xmm d, Xmm s, Xmm w, Xmm t) {
    e.Op(Sse::Movdqa, t, s);
    e.Op(Sse::Psubw, t, d);
    e.Op(Sse::Pmullw, t, w);
    e.PsrlwImm(t, 8);
    e.Op(Sse::Paddb, d, t);
}

// a = x + (x >> 7) with x = (a * b) >> 8 (t is clobbered).
void EmitProduct(Emitter& e, Xmm a, Xmm b, Xmm t) {
    e.Op(Sse::Pmullw, a, b);
    e.PsrlwImm(a, 8);
    e.Op(Sse::Movdqa, t, a);
    e.PsrlwImm(t, 7);
    e.Op(Sse::Paddw, a, t);
}

void EmitBranchTo(Emitter& e, size_t target) {
    if (!e.Reserve(6)) return;
    uint8_t* after = JitBlitter::EmitBranch(e.Cursor(), e.Begin() + target);
    e.Advance(static_cast<size_t>(after - e.Cursor()));
}

// Registers of both loops:
//   r8 the argument block, rsi source (the row's first sample when stretched),
//   rdi destination, ecx pixels left in the row, r9 MulTable[opacity],
//   r11 WeightLanes, rbx OverWeightTable and rbp OverAlphaTable (compositing),
//   r12 the StretchStep, r14d the x index and r15d the x fraction (stretched);
//   rax, rdx, r10 and r13 are scratch. The rows left are counted down in the
//   block itself.
//   xmm7 zero, xmm8 the luma factors, xmm9 255 in each lane, xmm5/xmm6 the
//   tint colour and weight, xmm10 the constant weight, xmm14 fy; xmm0 the
//   source lanes, xmm1 the destination lanes, the rest scratch.
// The arithmetic is the MMX kind, done in the low halves of SSE2 registers:
// nothing touches the x87/MMX state, so no emms is needed at the end.
constexpr Reg kSaved[] = {rbx, rbp, r12, r13, r14, r15};

void EmitPrologue(Emitter& e, uint32_t flags, bool stretched) {
    for (Reg r : kSaved) e.Push(r);
    e.Mov64(r8, rdi);
    e.Op(Sse::Pxor, xmm7, xmm7);
    e.MovLoad64(rdi, Ptr(r8, jitargs::kDst));
    e.MovLoad64(rsi, Ptr(r8, jitargs::kSrc));
    e.MovLoad64(r9, Ptr(r8, jitargs::kMulRow));
    e.MovImm64(r11, reinterpret_cast<uint64_t>(WeightLanes));
    if (Composites(flags)) {
        e.MovImm64(rbx, reinterpret_cast<uint64_t>(&OverWeightTable[0][0]));
        e.MovImm64(rbp, reinterpret_cast<uint64_t>(&OverAlphaTable[0][0]));
    }
    if (flags & DrawGrayscale) {
        e.MovImm64(rax, 29ull | (150ull << 16) | (77ull << 32));
        e.MovqFromReg(xmm8, rax);
    }
    if (!Composites(flags) && ModeOf(flags) == BlendScreen) {
        e.MovImm64(rax, 0x00FF00FF00FF00FFull);
        e.MovqFromReg(xmm9, rax);
    }
    if (flags & kTint) {
        e.MovdLoad(xmm5, Ptr(r8, jitargs::kColor));
        e.Op(Sse::Punpcklbw, xmm5, xmm7);
        e.MovzxByte(rax, Ptr(r8, jitargs::kColor + 3));
        e.MovqLoad(xmm6, Ptr(r11, rax, 8));
    }
    if (ConstantWeight(flags)) {
        e.MovLoad32(rax, Ptr(r8, jitargs::kOpacity));
        e.MovqLoad(xmm10, Ptr(r11, rax, 8));
    }
    if (stretched) e.MovLoad64(r12, Ptr(r8, jitargs::kStep));
}

void EmitEpilogue(Emitter& e) {
    for (int i = static_cast<int>(std::size(kSaved)) - 1; i >= 0; --i) e.Pop(kSaved[i]);
    e.Ret();
}

// v (edx) after the source lanes are in xmm0. alpha: where the source alpha
// is (a memory byte), or null when it is lane 3 of xmm0.
void EmitWeightIndex(Emitter& e, uint32_t flags, const Mem* alpha) {
    if (flags & DrawSourceAlpha) {
        if (alpha)
            e.MovzxByte(rdx, *alpha);
        else
            e.Pextrw(rdx, xmm0, 3);
        if (!Composites(flags)) e.MovzxByte(rdx, Ptr(r9, rdx, 1));
    } else if (Composites(flags)) {
        e.MovLoad32(rdx, Ptr(r8, jitargs::kOpacity));
    }
}

// When a's alpha is 0, a takes b's colour; otherwise when b's alpha is 0, b
// takes a's colour (alpha 0 either way).
void EmitNeighbourPair(Emitter& e, Reg a, Reg b) {
    e.TestImm32(a, 0xFF000000u);
    const size_t aOpaque = e.Jcc(CondNz);
    e.Mov32(a, b);
    e.AluImm32(AluAnd, a, 0x00FFFFFF);
    const size_t done = e.Jmp();
    e.Bind(aOpaque);
    e.TestImm32(b, 0xFF000000u);
    const size_t bOpaque = e.Jcc(CondNz);
    e.Mov32(b, a);
    e.AluImm32(AluAnd, b, 0x00FFFFFF);
    e.Bind(done);
    e.Bind(bOpaque);
}

// The transparent-neighbour rule on TL r13d, TR edx, BL r10d, BR eax.
void EmitTransparentRule(Emitter& e) {
    EmitNeighbourPair(e, r13, rdx);
    EmitNeighbourPair(e, r10, rax);
    e.TestImm32(r13, 0xFF000000u);
    const size_t topLeft = e.Jcc(CondNz);
    e.TestImm32(rdx, 0xFF000000u);
    const size_t topRight = e.Jcc(CondNz);
    e.Mov32(r13, r10);
    e.AluImm32(AluAnd, r13, 0x00FFFFFF);
    e.Mov32(rdx, rax);
    e.AluImm32(AluAnd, rdx, 0x00FFFFFF);
    const size_t done = e.Jmp();
    e.Bind(topLeft);
    e.Bind(topRight);
    e.TestImm32(r10, 0xFF000000u);
    const size_t bottomLeft = e.Jcc(CondNz);
    e.TestImm32(rax, 0xFF000000u);
    const size_t bottomRight = e.Jcc(CondNz);
    e.Mov32(r10, r13);
    e.AluImm32(AluAnd, r10, 0x00FFFFFF);
    e.Mov32(rax, rdx);
    e.AluImm32(AluAnd, rax, 0x00FFFFFF);
    e.Bind(done);
    e.Bind(bottomLeft);
    e.Bind(bottomRight);
}

void EmitNearestSample(Emitter& e, uint32_t flags) {
    e.Movsxd(rax, r14);
    e.MovdLoad(xmm0, Ptr(rsi, rax, 4));
    const Mem alpha = Ptr(rsi, rax, 4, 3);
    EmitWeightIndex(e, flags, &alpha);
    e.Op(Sse::Punpcklbw, xmm0, xmm7);
}

void EmitBilinearSample(Emitter& e, uint32_t flags, bool mirroredX) {
    const int32_t side = mirroredX ? -4 : 4;
    e.Movsxd(rax, r14);
    e.Lea(r13, Ptr(rsi, rax, 4));
    e.MovLoad64(r10, Ptr(r8, jitargs::kSrcStride));
    e.Alu64(AluAdd, r10, r13);
    e.MovLoad32(rax, Ptr(r10, side));  // BR
    e.MovLoad32(r10, Ptr(r10));        // BL
    e.MovLoad32(rdx, Ptr(r13, side));  // TR
    e.MovLoad32(r13, Ptr(r13));        // TL
    if (flags & DrawSourceAlpha) EmitTransparentRule(e);
    e.MovdFromReg(xmm0, r13);
    e.MovdFromReg(xmm3, rdx);
    e.MovdFromReg(xmm4, r10);
    e.MovdFromReg(xmm11, rax);
    e.Op(Sse::Punpcklbw, xmm0, xmm7);
    e.Op(Sse::Punpcklbw, xmm3, xmm7);
    e.Op(Sse::Punpcklbw, xmm4, xmm7);
    e.Op(Sse::Punpcklbw, xmm11, xmm7);
    e.Mov32(rax, r15);
    e.ShrImm32(rax, 24);
    e.MovdFromReg(xmm13, rax);
    e.Pshuflw(xmm13, xmm13, 0);
    EmitMix(e, xmm0, xmm3, xmm13, xmm12);   // top
    EmitMix(e, xmm4, xmm11, xmm13, xmm12);  // bottom
    EmitMix(e, xmm0, xmm4, xmm14, xmm12);   // between the rows
    EmitWeightIndex(e, flags, nullptr);
}

}  // namespace

uint8_t* JitBlitter::EmitBranch(uint8_t* cursor, const uint8_t* target) {
    cursor[0] = 0x0F;
    cursor[1] = 0x85;
    const int32_t rel = static_cast<int32_t>(target - (cursor + 6));
    std::memcpy(cursor + 2, &rel, 4);
    return cursor + 6;
}

void JitBlitter::EmitPixelStep(Emitter& e, uint32_t flags) {
    if (flags & DrawGrayscale) {
        e.Op(Sse::Movdqa, xmm3, xmm0);
        e.Op(Sse::Pmaddwd, xmm3, xmm8);  // 29 b + 150 g | 77 r
        e.Pshufd(xmm4, xmm3, 0x55);
        e.Op(Sse::Paddd, xmm3, xmm4);
        e.PsrldImm(xmm3, 8);
        e.Pshuflw(xmm0, xmm3, 0);  // the luma in all four lanes
    }
    if (flags & kTint) EmitMix(e, xmm0, xmm5, xmm6, xmm3);
    e.MovdLoad(xmm1, Ptr(rdi));
    e.Op(Sse::Punpcklbw, xmm1, xmm7);
    if (Composites(flags)) {
        // The coverage comes from edx, the source alpha as loaded (or the
        // opacity), never from the alpha lane, which the grey step may have
        // replaced with the luma.
        e.MovzxByte(rax, Ptr(rdi, 3));
        if (flags & DrawSourceAlpha) e.MovzxByte(rdx, Ptr(r9, rdx, 1));
        e.ShlImm32(rax, 8);
        e.Alu32(AluOr, rax, rdx);
        e.MovzxByte(r13, Ptr(rbx, rax, 1));
        e.MovqLoad(xmm2, Ptr(r11, r13, 8));
        EmitMix(e, xmm1, xmm0, xmm2, xmm3);
        e.MovzxByte(rax, Ptr(rbp, rax, 1));
        e.Op(Sse::Packuswb, xmm1, xmm1);
        e.MovdToReg(r13, xmm1);
        e.AluImm32(AluAnd, r13, 0x00FFFFFF);
        e.ShlImm32(rax, 24);
        e.Alu32(AluOr, rax, r13);
    } else {
        Xmm w = xmm10;
        if (!ConstantWeight(flags)) {
            e.MovqLoad(xmm2, Ptr(r11, rdx, 8));
            w = xmm2;
        }
        switch (ModeOf(flags)) {
            case BlendNormal:
                EmitMix(e, xmm1, xmm0, w, xmm3);
                break;
            case BlendAdd:
            case BlendSubtract:
                e.Op(Sse::Movdqa, xmm3, xmm0);
                e.Op(Sse::Pmullw, xmm3, w);
                e.PsrlwImm(xmm3, 8);
                e.Op(ModeOf(flags) == BlendAdd ? Sse::Paddw : Sse::Psubw, xmm1, xmm3);  // the pack saturates
                break;
            case BlendMultiply:
                e.Op(Sse::Movdqa, xmm3, xmm0);
                EmitProduct(e, xmm3, xmm1, xmm4);
                EmitMix(e, xmm1, xmm3, w, xmm4);
                break;
            case BlendScreen:
                e.Op(Sse::Movdqa, xmm3, xmm9);
                e.Op(Sse::Psubw, xmm3, xmm0);
                e.Op(Sse::Movdqa, xmm4, xmm9);
                e.Op(Sse::Psubw, xmm4, xmm1);
                EmitProduct(e, xmm3, xmm4, xmm12);
                e.Op(Sse::Movdqa, xmm4, xmm9);
                e.Op(Sse::Psubw, xmm4, xmm3);
                EmitMix(e, xmm1, xmm4, w, xmm3);
                break;
            case BlendLighten:
            case BlendDarken:
                e.Op(Sse::Movdqa, xmm3, xmm0);
                e.Op(ModeOf(flags) == BlendLighten ? Sse::Pmaxsw : Sse::Pminsw, xmm3, xmm1);
                EmitMix(e, xmm1, xmm3, w, xmm4);
                break;
        }
        e.Op(Sse::Packuswb, xmm1, xmm1);
        e.MovdToReg(rax, xmm1);
    }
    if (flags & DrawChannels) {
        // (R & mask) | (D & ~mask) as ((R ^ D) & mask) ^ D.
        e.MovLoad32(r13, Ptr(rdi));
        e.Alu32(AluXor, rax, r13);
        e.AluLoad32(AluAnd, rax, Ptr(r8, jitargs::kChannelMask));
        e.Alu32(AluXor, rax, r13);
    }
    e.MovStore32(Ptr(rdi), rax);
}

size_t JitBlitter::Generate(uint8_t* buffer, size_t capacity, uint32_t flags, bool mirroredX) {
    Emitter e(buffer, capacity);
    EmitPrologue(e, flags, false);
    const size_t row = e.Size();
    e.MovLoad32(rcx, Ptr(r8, jitargs::kWidth));
    const size_t pixel = e.Size();
    e.MovdLoad(xmm0, Ptr(rsi));
    e.Op(Sse::Punpcklbw, xmm0, xmm7);
    const Mem alpha = Ptr(rsi, 3);
    EmitWeightIndex(e, flags, &alpha);
    EmitPixelStep(e, flags);
    e.AluImm64(mirroredX ? AluSub : AluAdd, rsi, 4);
    e.AluImm64(AluAdd, rdi, 4);
    e.Dec32(rcx);
    EmitBranchTo(e, pixel);
    e.AluLoad64(AluAdd, rdi, Ptr(r8, jitargs::kDstSkip));
    e.AluLoad64(AluAdd, rsi, Ptr(r8, jitargs::kSrcSkip));
    e.DecMem32(Ptr(r8, jitargs::kHeight));
    EmitBranchTo(e, row);
    EmitEpilogue(e);
    return e.Overflowed() ? 0 : e.Size();
}

size_t JitBlitter::GenerateStretched(uint8_t* buffer, size_t capacity, uint32_t flags, bool mirroredX) {
    const bool bilinear = (flags & DrawBilinear) != 0;
    Emitter e(buffer, capacity);
    EmitPrologue(e, flags, true);
    const size_t row = e.Size();
    e.MovLoad32(rcx, Ptr(r8, jitargs::kWidth));
    e.Alu32(AluXor, r14, r14);
    e.MovLoad32(r15, Ptr(r12, jitargs::kStepXFraction));
    if (bilinear) {
        e.MovLoad32(rax, Ptr(r8, jitargs::kYFraction));
        e.ShrImm32(rax, 24);
        e.MovdFromReg(xmm14, rax);
        e.Pshuflw(xmm14, xmm14, 0);
    }
    const size_t pixel = e.Size();
    if (bilinear)
        EmitBilinearSample(e, flags, mirroredX);
    else
        EmitNearestSample(e, flags);
    EmitPixelStep(e, flags);
    e.AluImm64(AluAdd, rdi, 4);
    // fraction += step, index +=/-= whole part + carry
    e.AluLoad32(AluAdd, r15, Ptr(r12, jitargs::kStepXStepLow));
    e.AluLoad32(mirroredX ? AluSbb : AluAdc, r14, Ptr(r12, jitargs::kStepXStepHigh));
    e.Dec32(rcx);
    EmitBranchTo(e, pixel);
    e.AluLoad64(AluAdd, rdi, Ptr(r8, jitargs::kDstSkip));
    // The running y fraction lives in the block; the source moves by the
    // stride times the whole part plus carry.
    e.MovLoad32(rax, Ptr(r8, jitargs::kYFraction));
    e.AluLoad32(AluAdd, rax, Ptr(r12, jitargs::kStepYStepLow));
    e.MovStore32(Ptr(r8, jitargs::kYFraction), rax);
    e.MovLoad32(rax, Ptr(r12, jitargs::kStepYStepHigh));
    e.AluImm64(AluAdc, rax, 0);
    e.Imul64Load(rax, Ptr(r8, jitargs::kSrcStride));
    e.Alu64(AluAdd, rsi, rax);
    e.DecMem32(Ptr(r8, jitargs::kHeight));
    EmitBranchTo(e, row);
    EmitEpilogue(e);
    return e.Overflowed() ? 0 : e.Size();
}

namespace {

// Trims the destination extent so that every sample of a stretched axis lies
// in [lo, hi): first is the first sample, walking down when mirrored.
int32_t FittingCount(int32_t count, int64_t first, bool mirrored, uint32_t fraction, uint64_t step, int32_t lo,
                     int32_t hi) {
    while (count > 0) {
        const int64_t offset = static_cast<int64_t>((fraction + static_cast<uint64_t>(count - 1) * step) >> 32);
        const int64_t last = mirrored ? first - offset : first + offset;
        if (first >= lo && first < hi && last >= lo && last < hi) break;
        --count;
    }
    return count;
}

}  // namespace

int JitBlitter::Blit(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) {
    if (!GraphicsEnv::Instance()->MmxKernels()) return 0;
    const PixelBuffer& source = src ? *src : dst;
    if (source.bitCount != 32 || dst.bitCount != 32) return 0;
    const DrawParams p = params ? *params : DrawParams{};
    if ((p.flags & DrawBlendMask) >= BlendModeCount) return 0;  // 7 names no mode
    uint32_t opacity;
    if (!GetOpacity(&p, &opacity)) return 0;
    if (opacity == 0) return 1;

    RECT d = dstRect ? *dstRect : dst.Bounds();
    RECT s = srcRect ? *srcRect : (src ? src->Bounds() : d);
    // The caller has swapped the edges of a mirrored axis.
    const bool mirroredX = s.right < s.left, mirroredY = s.bottom < s.top;
    uint32_t flags = p.flags | DrawEffect;
    const bool stretched = IsStretched(&d, &s);
    if (!source.top || !dst.top) return 1;

    StretchStep step{};
    if (stretched) {
        RECT bounds = source.Bounds();
        const int32_t sw = std::abs(s.right - s.left), sh = std::abs(s.bottom - s.top);
        if ((flags & DrawBilinear) && sw >= 2 && sh >= 2 && sw / 2 < d.right - d.left && sh / 2 < d.bottom - d.top) {
            // The second sample of each axis is the next one in walking order,
            // so the range of first samples gives up its far end: the high
            // edge when walking up, the low edge when walking down (a mirrored
            // axis). Giving up the high edge there instead would leave the
            // walk's last neighbour outside, and clipping it back would cut a
            // band off the destination.
            if (!mirroredX)
                s.right -= 1, bounds.right -= 1;
            else
                s.right += 1, bounds.left = 1;
            if (!mirroredY)
                s.bottom -= 1, bounds.bottom -= 1;
            else
                s.bottom += 1, bounds.top = 1;
        } else {
            flags &= ~static_cast<uint32_t>(DrawBilinear);
        }
        if (!dst.ClipStretchBlit(&d, &s, &bounds, &step)) return 1;
        const int32_t w = FittingCount(d.right - d.left, mirroredX ? s.right - 1 : s.left, mirroredX, step.xFraction,
                                       step.xStep, bounds.left, bounds.right);
        const int32_t h = FittingCount(d.bottom - d.top, mirroredY ? s.bottom - 1 : s.top, mirroredY, step.yFraction,
                                       step.yStep, bounds.top, bounds.bottom);
        if (w <= 0 || h <= 0) return 1;
        d.right = d.left + w;
        d.bottom = d.top + h;
    } else {
        const RECT bounds = source.Bounds();
        if (!dst.ClipBlit(&d, &s, &bounds)) return 1;
    }
    // Compositing over the destination's alpha exists only for mode 0.
    if (flags & DrawBlendMask) flags &= ~static_cast<uint32_t>(DrawDestAlpha);

    JitBlitArgs args;
    args.flags = flags;
    args.width = d.right - d.left;
    args.height = d.bottom - d.top;
    args.dst = dst.Row(d.top) + static_cast<ptrdiff_t>(d.left) * 4;
    args.dstSkip = dst.stride - static_cast<ptrdiff_t>(args.width) * 4;
    const int32_t column = mirroredX ? s.right - 1 : s.left;
    const int32_t line = mirroredY ? s.bottom - 1 : s.top;
    args.src = source.Row(line) + static_cast<ptrdiff_t>(column) * 4;
    args.srcStride = mirroredY ? -source.stride : source.stride;
    args.srcSkip = stretched ? 0 : args.srcStride - static_cast<ptrdiff_t>(args.width) * (mirroredX ? -4 : 4);
    args.opacity = opacity;
    args.color = p.color;
    args.channelMask = p.channelMask;
    args.mulRow = MulTable[opacity];
    args.step = &step;
    args.yFraction = step.yFraction;

    // Held until the code has returned: no other request rewrites the buffer
    // while it runs.
    struct Held {
        JitBlitter* self;
        ~Held() { self->Unlock(); }
    };
    uint8_t* buffer = Lock();
    const Held held{this};
    if (!buffer) return 0;  // no memory for the code: refused, nothing drawn

    if (flags != keyFlags_ || static_cast<int>(stretched) != keyStretched_ ||
        static_cast<int>(mirroredX) != keyMirroredX_) {
        codeReady_ = false;
        if (!composedOnly_.load()) {
            // Writable while written, executable while run, never both.
            size_t size = 0;
            if (MakeWritable())
                size = stretched ? GenerateStretched(buffer, kCapacity, flags, mirroredX)
                                 : Generate(buffer, kCapacity, flags, mirroredX);
            if (size != 0 && MakeExecutable()) {
                codeReady_ = true;
            } else if (size != 0 || Executable()) {
                // The system refused to switch the buffer: from now on this
                // blitter runs the composed routine only.
                composedOnly_.store(true);
                if (ClaimRefusalNotice())
                    DebugPrintf("JitBlitter: executable memory refused; effects run as composed routines\n");
            }
        }
        composed_.Configure(flags, stretched, mirroredX);
        keyFlags_ = flags;
        keyStretched_ = stretched;
        keyMirroredX_ = mirroredX;
        ++generations_;
    }
    if (codeReady_)
        reinterpret_cast<void (*)(JitBlitArgs*)>(buffer)(&args);
    else
        composed_.Run(args);
    return 1;
}
