/*
 * Answers the 32-bit and 8-bit raster operations with 0, the result that means not supported, and
 * leaves the destination as it was. A caller therefore has to check the result before relying on
 * any pixels having been drawn. The definitions take the place of real kernels at link time: a
 * program that links them cannot also link other definitions of the same members.
 */
#include "draw/GraphicsEnv.h"
#include "draw/RasterOps.h"
// The parameters are unnamed and unread here and in the operations below, so a null rectangle,
// source or parameter block makes no difference to the result.
int RasterOps32::Blur(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::CopyChannels(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::Copy(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::Transition(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::Blend(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::BlendAlpha(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::Composite(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::CompositeAlpha(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::ColorBlurredMask(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::FillChannels(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::Fill(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::FillBlend(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::ColorMask(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::FillComposite(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::ColorMaskComposite(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*,
                                    const DrawParams*) const {
    return 0;
}
// From here to Invert the source is a reference and its position a point: a source is required,
// and with no source size given there is nothing to stretch or mirror by.
int RasterOps32::Grayscale(PixelBuffer&, const RECT*, const PixelBuffer&, const POINT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::GainOffset(PixelBuffer&, const RECT*, const PixelBuffer&, const POINT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::AdjustHls(PixelBuffer&, const RECT*, const PixelBuffer&, const POINT*, const DrawParams*) const {
    return 0;
}
int RasterOps32::Invert(PixelBuffer&, const RECT*, const PixelBuffer&, const POINT*, const DrawParams*) const {
    return 0;
}
// The 8-bit operations defined here have no transition, compositing or colour adjustment forms.
int RasterOps8::Blur(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps8::CopyChannels(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps8::Copy(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps8::Blend(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps8::Fill(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
int RasterOps8::FillBlend(PixelBuffer&, const RECT*, const PixelBuffer*, const RECT*, const DrawParams*) const {
    return 0;
}
// Tells callers that no such kernels are present, so a choice based on this answer falls to the
// other path.
bool Have3DNowKernels() {
    return false;
}
