// DIBs in memory: the input is a packed DIB (header, colour table, rows). A
// view attaches to it whole and converts it to 32 bits, all of it and a part;
// surfaces of both depths are made from it, with the rows after the table and
// with the rows given apart.
#include <cstddef>
#include <cstdint>

#include "common/FuzzSupport.h"
#include "common/Pictures.h"
#include "draw/surface/BitmapInfo.h"
#include "draw/surface/DibSurface.h"
#include "draw/surface/DibView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    const auto* info = reinterpret_cast<const BITMAPINFO*>(data);
    DibView view;
    if (view.Attach(info, size)) {
        const int expected = fuzz::HasColours(view) ? 1 : 0;
        FUZZ_CHECK(fuzz::ConvertTo32(view) == expected, "a %d-bit view does not convert to 32 bits", view.BitCount());
        const RECT part{view.Width() / 3, view.Height() / 3, view.Width(), view.Height() / 2 + 1};
        FUZZ_CHECK(fuzz::ConvertTo32(view, &part) == expected, "a part of a %d-bit view does not convert to 32 bits",
                   view.BitCount());
    }
    // Small enough pictures only: a surface is made whole.
    constexpr int64_t kMaxSurfacePixels = int64_t{4} << 20;
    if (view.Attached() && int64_t{view.Width()} * view.Height() > kMaxSurfacePixels) return 0;
    for (const int32_t bits : {32, 8}) {
        DibSurface whole(bits);
        const int made = whole.CreateFromDib(info, size);
        const int expected = view.Attached() && fuzz::HasColours(view) ? 1 : 0;
        FUZZ_CHECK(made == expected, "CreateFromDib at %d bits: %d where the view says %d", bits, made, expected);
        // The header block, then the rows apart.
        DibLayout layout;
        if (ParseDibHeader(data, size, DibColors::View, layout)) continue;
        DibSurface apart(bits);
        apart.CreateFromDib(info, layout.tableEnd, data + layout.tableEnd, size - layout.tableEnd);
    }
    return 0;
}
