/*
 * Checks pictures by attaching a view to them and converting that view to 32 bits.
 * CheckDecodedPicture relies on ConvertTo32 for the pixels and on HasColours to tell whether a
 * refused conversion is acceptable.
 */
#include "common/Pictures.h"

#include "common/FuzzSupport.h"
#include "foundation/LittleEndian.h"

namespace fuzz {

namespace {
// 4194304 pixels, such as 2048 x 2048, which take 16 MiB at 32 bits.
constexpr int64_t kMaxConvertedPixels = int64_t{4} << 20;
}  // namespace

bool HasColours(const DibView& view) {
    if (view.BitCount() != 16 || view.Header().biCompression != BI_BITFIELDS) return true;
    // The three masks follow the header as 32-bit numbers. A mask of 0x00FF0000 leaves 0 after the
    // cut to 16 bits and so counts as empty.
    const auto* masks = reinterpret_cast<const uint8_t*>(view.Info()) + sizeof(BITMAPINFOHEADER);
    // Only a mask's low 16 bits can select bits of a pixel.
    return (ReadLe32(masks) & 0xFFFF) && (ReadLe32(masks + 4) & 0xFFFF) && (ReadLe32(masks + 8) & 0xFFFF);
}

int ConvertTo32(const DibView& view, const RECT* sourceRect) {
    // Not converted: the result the converters give such a picture.
    if (int64_t{view.Width()} * view.Height() > kMaxConvertedPixels) return HasColours(view) ? 1 : 0;
    // The target has the whole view's size even when only a rectangle is converted, so a part
    // within the view fits.
    PackedDib target = CreatePackedDib(view.Width(), view.Height(), 32);
    FUZZ_CHECK(static_cast<bool>(target), "no 32-bit picture of %d x %d", view.Width(), view.Height());
    DibView to;
    FUZZ_CHECK(to.Attach(target.Info(), target.Size()) == 1, "a view refuses a new 32-bit picture");
    return to.ConvertFrom(0, 0, view, sourceRect);
}

void CheckDecodedPicture(const PackedDib& picture, const char* decoder) {
    // An empty picture is the decoder's refusal and passes.
    if (!picture) return;
    DibView view;
    FUZZ_CHECK(view.Attach(picture.Info(), picture.Size()) == 1, "%s gives a picture that a view refuses", decoder);
    FUZZ_CHECK(
        view.Width() >= 1 && view.Width() <= kMaxPictureSide && view.Height() >= 1 && view.Height() <= kMaxPictureSide,
        "%s gives a picture of %d x %d", decoder, view.Width(), view.Height());
    FUZZ_CHECK(ConvertTo32(view) == 1 || !HasColours(view),
               "%s gives a %d-bit picture that does not convert to 32 bits", decoder, view.BitCount());
}

}  // namespace fuzz
