#pragma once
// The real program run through the replay tool, installed in a program
// directory of the test's own with the demo game's data beside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "draw/decode/PngDecoder.h"
#include "support/TestText.h"

namespace replay_test {

// Logs are UTF-8; literals here are CP932 unless written as u8"".
std::string U8(std::u8string_view text);

bool Exists(const std::string& path);

struct ToolRun {
    int code = -1;
    std::string output;  // standard output and error
};

ToolRun Shell(const std::string& command);

// A snap read back: 0xRRGGBB by client coordinates.
class Snap {
public:
    explicit Snap(const std::string& path);
    bool Ok() const { return static_cast<bool>(dib_); }
    int Width() const { return dib_.Header()->biWidth; }
    int Height() const { return dib_.Header()->biHeight; }
    uint32_t Pixel(int x, int y) const;

private:
    PackedDib dib_;
};

class ReplayRunTest : public ::testing::Test {
protected:
    void SetUp() override;

    ToolRun Replay(const std::string& input, const std::string& options = "", const std::string& switches = "");
    std::string Log(const std::string& name) { return testing_support::ReadFile(dir.File("out/" + name)); }
    std::string Ini() { return testing_support::ReadFile(dir.File("bin/orvella.ini")); }

    testing_support::TempDir dir;
};

// The maker's logo takes the first 443 frames (65 fading in, 313 staying, 65
// fading out); the title screen follows. Its "start" clicked at frame 470,
// once its buttons answer, the scenario begins as the title has faded out.
constexpr int kLogoFrames = 443;
constexpr int kScenarioStart = 487;
inline const std::string kStartGame = "470 press 596 372 left\n471 release 596 372 left\n";

// The frame `frame` frames into the scenario, as the input names it.
std::string InScenario(int frame);

}  // namespace replay_test
