#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "draw/jit/JitBlitter.h"
#include "jit/JitTestUtil.h"

using namespace jittest;

namespace {

// The mappings of this process that are writable and executable at once.
std::vector<std::string> WritableAndExecutable() {
    std::vector<std::string> found;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos || line.size() < space + 5) continue;
        const std::string perms = line.substr(space + 1, 4);
        if (perms[1] == 'w' && perms[2] == 'x') found.push_back(line);
    }
    return found;
}

// The code buffer is never writable and executable at once: not after the
// first loop is composed and run, nor after it is rewritten for a new key.
TEST(JitMemory, CodeIsNeverWritableAndExecutable) {
    std::ifstream probe("/proc/self/maps");
    if (!probe) GTEST_SKIP() << "no /proc/self/maps";
    ASSERT_TRUE(WritableAndExecutable().empty());
    JitBlitter blitter;
    PixelImage dst = Picture(16, 8, 1), src = Picture(16, 8, 2);
    const RECT d{0, 0, 8, 4}, big{0, 0, 16, 8}, s{1, 1, 9, 5}, mirrored{9, 1, 1, 5};
    const struct {
        uint32_t flags;
        const RECT* dst;
        const RECT* src;
    } requests[] = {{DrawSourceAlpha | 4, &d, &s},
                    {DrawGrayscale, &d, &mirrored},
                    {DrawBilinear | DrawSourceAlpha, &big, &s},
                    {DrawDestAlpha, &d, &s}};
    for (const auto& r : requests) {
        DrawParams p;
        p.flags = DrawEffect | r.flags;
        ASSERT_EQ(blitter.Blit(dst.Buffer(), r.dst, &src.Buffer(), r.src, &p), 1);
        ASSERT_TRUE(blitter.RunsGeneratedCode());
        const auto both = WritableAndExecutable();
        EXPECT_TRUE(both.empty()) << both.front();
    }
    EXPECT_EQ(blitter.Generations(), 4);
}

}  // namespace
