#pragma once
#include <cstdint>

#include "draw/raster/DrawParams.h"
#include "draw/raster/Geometry.h"
#include "draw/raster/PixelBuffer.h"

// The slots of RasterOps, in the order the draw dispatch relies on.
enum RasterSlot : int {
    SlotBlur = 0,
    SlotCopyChannels = 1,
    SlotCopy = 2,
    SlotTransition = 3,
    SlotBlend = 4,
    SlotBlendAlpha = 5,
    SlotComposite = 6,
    SlotCompositeAlpha = 7,
    SlotColorBlurredMask = 8,
    SlotFillChannels = 9,
    SlotFill = 10,
    SlotFillBlend = 11,
    SlotColorMask = 12,
    SlotFillComposite = 13,
    SlotColorMaskComposite = 14,
    SlotGrayscale = 15,
    SlotGainOffset = 16,
    SlotAdjustHls = 17,
    SlotInvert = 18,
    RasterSlotCount = 19,
};

// Every pixel operation of a surface. Two process-wide implementations exist
// (RasterOps32::Instance, RasterOps8::Instance); a surface picks one by its bit
// count and keeps a non-owning pointer.
//
// Operations 0 to 14 take (destination, destination rectangle in destination
// coordinates before the origin, source, source rectangle, block) and return 1
// when done (also when nothing was visible or the opacity was 0) and 0 when the
// request is not supported. With no source of its own the caller passes the
// destination as the source and the destination rectangle as the source
// rectangle. A null rectangle means the whole buffer; a null source means the
// destination; a null block means a plain copy.
//
// The filters 15 to 18 take the source's top-left pixel instead of a source
// rectangle and do no clipping: both rectangles must lie inside their buffers.
class RasterOps {
public:
    using Op = int (RasterOps::*)(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                                  const DrawParams* params) const;
    using FilterOp = int (RasterOps::*)(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src,
                                        const POINT* srcPos, const DrawParams* params) const;

    virtual int Blur(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) const;
    virtual int CopyChannels(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                             const DrawParams* params) const;
    virtual int Copy(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) const;
    virtual int Transition(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                           const DrawParams* params) const;
    virtual int Blend(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                      const DrawParams* params) const;
    virtual int BlendAlpha(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                           const DrawParams* params) const;
    virtual int Composite(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                          const DrawParams* params) const;
    virtual int CompositeAlpha(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                               const DrawParams* params) const;
    virtual int ColorBlurredMask(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                                 const DrawParams* params) const;
    virtual int FillChannels(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                             const DrawParams* params) const;
    virtual int Fill(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) const;
    virtual int FillBlend(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                          const DrawParams* params) const;
    virtual int ColorMask(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                          const DrawParams* params) const;
    virtual int FillComposite(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                              const DrawParams* params) const;
    virtual int ColorMaskComposite(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                                   const DrawParams* params) const;
    virtual int Grayscale(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                          const DrawParams* params) const;
    virtual int GainOffset(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                           const DrawParams* params) const;
    virtual int AdjustHls(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                          const DrawParams* params) const;
    virtual int Invert(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                       const DrawParams* params) const;

    // Calls slot 0..14 (a filter slot or anything else returns 0).
    int Call(int slot, PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
             const DrawParams* params) const;

    // Refuses every request: returns 0 and touches nothing. The slots an
    // implementation does not support end here.
    static int Unsupported(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                           const DrawParams* params);

protected:
    constexpr RasterOps() = default;
    ~RasterOps() = default;
};

// 32-bit ARGB destinations.
class RasterOps32 final : public RasterOps {
public:
    static const RasterOps32& Instance();

    int Blur(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
             const DrawParams* params) const override;
    int CopyChannels(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) const override;
    int Copy(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
             const DrawParams* params) const override;
    int Transition(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                   const DrawParams* params) const override;
    int Blend(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
              const DrawParams* params) const override;
    int BlendAlpha(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                   const DrawParams* params) const override;
    int Composite(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                  const DrawParams* params) const override;
    int CompositeAlpha(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                       const DrawParams* params) const override;
    int ColorBlurredMask(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                         const DrawParams* params) const override;
    int FillChannels(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) const override;
    int Fill(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
             const DrawParams* params) const override;
    int FillBlend(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                  const DrawParams* params) const override;
    int ColorMask(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                  const DrawParams* params) const override;
    int FillComposite(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                      const DrawParams* params) const override;
    int ColorMaskComposite(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                           const DrawParams* params) const override;
    int Grayscale(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                  const DrawParams* params) const override;
    int GainOffset(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                   const DrawParams* params) const override;
    int AdjustHls(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
                  const DrawParams* params) const override;
    int Invert(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer& src, const POINT* srcPos,
               const DrawParams* params) const override;

private:
    friend struct RasterOpsSingletons;
    constexpr RasterOps32() = default;
};

// 8-bit grey destinations: six operations, the rest refuse.
class RasterOps8 final : public RasterOps {
public:
    static const RasterOps8& Instance();

    int Blur(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
             const DrawParams* params) const override;
    int CopyChannels(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                     const DrawParams* params) const override;
    int Copy(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
             const DrawParams* params) const override;
    int Blend(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
              const DrawParams* params) const override;
    int Fill(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
             const DrawParams* params) const override;
    int FillBlend(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                  const DrawParams* params) const override;

private:
    friend struct RasterOpsSingletons;
    constexpr RasterOps8() = default;
};

// The RasterOps of a bit count: RasterOps8 for 8, RasterOps32 otherwise.
const RasterOps& RasterOpsFor(int32_t bitCount);

// The slot the draw dispatch picks for a block's flags (flags 0 = copy; the
// filters and the fill slot are never picked).
int SelectRasterSlot(uint32_t flags);

// Without DrawOpacity the opacity is 255; with it the word must be 0..255
// (read as unsigned), else 0 is returned (the operation refuses).
int GetOpacity(const DrawParams* params, uint32_t* opacity);

// True when the sizes differ (mirroring alone is not stretching).
bool IsStretched(const RECT* dst, const RECT* src);

// HLS word: hue 0..359 in bits 16..31, lightness in bits 8..15, saturation in 0..7.
uint32_t RgbToHls(uint32_t rgb);
uint32_t HlsToRgb(uint32_t hls);
