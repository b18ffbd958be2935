/*
 * Routes a draw request to a pixel operation and supplies the refusal that stands in for
 * operations an implementation lacks. A block's flags become a slot number, the bit count picks
 * one of two shared stateless objects, and Call turns the slot into a virtual call on that object.
 * An operation that is not overridden lands in the base class and returns 0. The helpers at the
 * end check opacity and compare rectangle sizes.
 */
#include "draw/raster/RasterOps.h"

#include <cstdlib>

#define ORVELLA_UNSUPPORTED_OP(name)                                                                        \
    int RasterOps::name(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect, \
                        const DrawParams* params) const {                                                   \
        return Unsupported(dst, dstRect, src, srcRect, params);                                             \
    }
// Filters take a source point instead of a rectangle, so they cannot forward to Unsupported and
// return 0 themselves.
#define ORVELLA_UNSUPPORTED_FILTER(name)                                                                        \
    int RasterOps::name(PixelBuffer&, const RECT*, const PixelBuffer&, const POINT*, const DrawParams*) const { \
        return 0;                                                                                               \
    }

ORVELLA_UNSUPPORTED_OP(Blur)
ORVELLA_UNSUPPORTED_OP(CopyChannels)
ORVELLA_UNSUPPORTED_OP(Copy)
ORVELLA_UNSUPPORTED_OP(Transition)
ORVELLA_UNSUPPORTED_OP(Blend)
ORVELLA_UNSUPPORTED_OP(BlendAlpha)
ORVELLA_UNSUPPORTED_OP(Composite)
ORVELLA_UNSUPPORTED_OP(CompositeAlpha)
ORVELLA_UNSUPPORTED_OP(ColorBlurredMask)
ORVELLA_UNSUPPORTED_OP(FillChannels)
ORVELLA_UNSUPPORTED_OP(Fill)
ORVELLA_UNSUPPORTED_OP(FillBlend)
ORVELLA_UNSUPPORTED_OP(ColorMask)
ORVELLA_UNSUPPORTED_OP(FillComposite)
ORVELLA_UNSUPPORTED_OP(ColorMaskComposite)
ORVELLA_UNSUPPORTED_FILTER(Grayscale)
ORVELLA_UNSUPPORTED_FILTER(GainOffset)
ORVELLA_UNSUPPORTED_FILTER(AdjustHls)
ORVELLA_UNSUPPORTED_FILTER(Invert)

int RasterOps::Unsupported(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) {
    return 0;
}

int RasterOps::Call(int slot, PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                    const DrawParams* params) const {
    // Indexed by slot number, so the order must match RasterSlot: entry 5 is BlendAlpha because
    // SlotBlendAlpha is 5.
    static constexpr Op kOps[15] = {
        &RasterOps::Blur,         &RasterOps::CopyChannels,   &RasterOps::Copy,
        &RasterOps::Transition,   &RasterOps::Blend,          &RasterOps::BlendAlpha,
        &RasterOps::Composite,    &RasterOps::CompositeAlpha, &RasterOps::ColorBlurredMask,
        &RasterOps::FillChannels, &RasterOps::Fill,           &RasterOps::FillBlend,
        &RasterOps::ColorMask,    &RasterOps::FillComposite,  &RasterOps::ColorMaskComposite,
    };
    if (slot < 0 || slot >= 15) return 0;
    // A pointer to a virtual member still dispatches on the object, so the derived override runs.
    return (this->*kOps[slot])(dst, dstRect, src, srcRect, params);
}

// The singletons have no data and constexpr constructors: they are constant
// initialised and exist before any other static initialiser runs.
struct RasterOpsSingletons {
    // The constructors are private and befriend this struct, which is why the objects are its
    // members.
    static const RasterOps32 ops32;
    static const RasterOps8 ops8;
};
constinit const RasterOps32 RasterOpsSingletons::ops32;
constinit const RasterOps8 RasterOpsSingletons::ops8;

const RasterOps32& RasterOps32::Instance() {
    return RasterOpsSingletons::ops32;
}
const RasterOps8& RasterOps8::Instance() {
    return RasterOpsSingletons::ops8;
}

const RasterOps& RasterOpsFor(int32_t bitCount) {
    if (bitCount == 8) return RasterOps8::Instance();
    return RasterOps32::Instance();
}

// The order of the tests decides between combined flags. Blur with both alpha flags gives SlotBlur
// for an image, but SlotColorMaskComposite once DrawColor is set.
int SelectRasterSlot(uint32_t flags) {
    if (flags == 0) return SlotCopy;
    const bool dest = flags & DrawDestAlpha, source = flags & DrawSourceAlpha;
    if ((flags & DrawColor) == DrawColor) {
        // The pair must be tested before either flag alone, or the single-flag cases would catch
        // it.
        if (dest && source) return SlotColorMaskComposite;
        if (flags & DrawBlur) return SlotColorBlurredMask;
        if (source) return SlotColorMask;
        if (dest) return SlotFillComposite;
        if (flags & DrawChannels) return SlotFillChannels;
        return SlotFillBlend;
    }
    if (flags & DrawTransition) return SlotTransition;
    if (flags & DrawBlur) return SlotBlur;
    if (dest && source) return SlotCompositeAlpha;
    if (source) return SlotBlendAlpha;
    if (dest) return SlotComposite;
    if (flags & DrawChannels) return SlotCopyChannels;
    // Flags that are set but select nothing above, such as DrawOpacity alone, end here rather than
    // at SlotCopy.
    return SlotBlend;
}

int GetOpacity(const DrawParams* params, uint32_t* opacity) {
    if (!params || !(params->flags & DrawOpacity)) {
        *opacity = 255;
        return 1;
    }
    const uint32_t value = static_cast<uint32_t>(params->opacity);
    // A negative opacity has become a huge unsigned value (-1 is 4294967295), so one comparison
    // rejects both ends. The output is left unwritten on refusal.
    if (value > 255) return 0;
    *opacity = value;
    return 1;
}

bool IsStretched(const RECT* dst, const RECT* src) {
    // Only the source extent may be reversed: left 100 and right 0 still match a destination 100
    // wide.
    return dst->right - dst->left != std::abs(src->right - src->left) ||
           dst->bottom - dst->top != std::abs(src->bottom - src->top);
}
