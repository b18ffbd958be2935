/*
 * Passes each blit request unchanged to RasterOps::Unsupported and returns its result, never
 * locking the buffer.
 */
#include "draw/jit/NullBlitter.h"

#include "draw/raster/RasterOps.h"

int NullBlitter::Blit(PixelBuffer& dst, const RECT* dstRect, const PixelBuffer* src, const RECT* srcRect,
                      const DrawParams* params) {
    return RasterOps::Unsupported(dst, dstRect, src, srcRect, params);
}
