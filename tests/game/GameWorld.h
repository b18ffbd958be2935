#pragma once
// A headless world for the game layer: a virtual clock, the drawing root on
// an 800 x 600 frame that every frame step repaints, task slots, silent sound
// whose channel requests are recorded, and data sources written by the test.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw/raster/Geometry.h"
#include "foundation/InputState.h"
#include "host/AudioDevice.h"
#include "host/DebugSink.h"
#include "host/MessageBoxHost.h"
#include "host/headless/CaptureDebugSink.h"
#include "host/headless/HeadlessAudioDevice.h"
#include "host/headless/HeadlessClock.h"
#include "host/headless/HeadlessFrameSurface.h"
#include "host/headless/ScriptedMessageBox.h"
#include "script/GuiScriptState.h"
#include "script/GuiScriptStateGroup.h"
#include "sound/SoundObserver.h"
#include "support/TestText.h"

class Archive;
class DibSurface;

namespace game_test {

// A picture of one colour with rectangles of others (ARGB; 0 is transparent).
struct FlatPicture {
    int32_t width = 8;
    int32_t height = 8;
    uint32_t color = 0xFF808080;
    std::vector<std::pair<RECT, uint32_t>> areas;

    uint32_t At(int32_t x, int32_t y) const;
    // Rows of B, G, R, A bytes, top first.
    std::vector<std::vector<uint8_t>> BgraRows() const;
};
std::string PngOf(const FlatPicture& picture);
std::string TiffOf(const FlatPicture& picture);
// A packed 32-bit DIB of the picture (header and bottom-up rows).
std::string DibOf(const FlatPicture& picture);
// A ".gdt" file: the four values, the name's length and 21-byte field, the
// DIB. A longer name keeps its length and is cut to the field.
std::string GdtOf(const FlatPicture& picture, std::array<int16_t, 4> values = {}, std::string_view name = "");
// A BMP file image of the picture.
std::string BmpOf(const FlatPicture& picture);

// The files of a data source, by entry path.
using DataFiles = std::map<std::string, std::string>;

// A channel request as the sound observer told it, with the frame it came in.
struct HeardSound {
    int frame;
    SoundEvent event;
};

// Colours of the system picture the world installs.
constexpr uint32_t kButtonColor = 0xFF3070B0;
constexpr uint32_t kFrameAreaColor = 0xFFFFFFFF;

// Stand-ins for commands, by command type: the test looks at the world when
// the script reaches one, and returns the node to run next.
using CommandProbe = std::function<ScriptState*(GuiScriptState& node)>;
using CommandProbes = std::map<uint8_t, CommandProbe>;

// A script host whose nodes run the probe of their type where there is one,
// and the game's own command otherwise.
class ProbeHost : public GuiScriptStateGroup {
public:
    explicit ProbeHost(const CommandProbes& probes) : probes_(probes) {}
    ScriptState* NewState() override;

    const CommandProbes& probes() const { return probes_; }

private:
    const CommandProbes& probes_;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The frame step the world installs: it throws the request of `requests`
    // for its frame, and a PendingScriptRequest as the shell's does.
    void Step();

    // Data sources. Each replaces the one before; the world closes them.
    void UseScriptArchive(const DataFiles& files);
    void UseSoundArchive(const DataFiles& files);
    // A directory source of loose files under the temporary directory's `dir`.
    Archive* OpenDirectory(const std::string& dir, const DataFiles& files);
    void UseSoundDirectory(const std::string& dir, const DataFiles& files);

    // A new host for the world, whose nodes run the probes.
    std::unique_ptr<GuiScriptStateGroup> MakeHost() { return std::make_unique<ProbeHost>(probes); }
    // A probe that only passes the node over.
    static ScriptState* PassOver(GuiScriptState& node);

    // Compiles a script (UTF-8, LF line ends) into the world's host.
    void Compile(std::u8string_view utf8);
    // Runs the host, with the result, or the error's message when it throws.
    int Run(int page = -1);
    std::string RunFailure(int page = -1);

    // The frame shown at the last frame step.
    uint32_t Screen(int32_t x, int32_t y) const { return frame.Pixel(x, y); }
    int RootChildren() const;

    // The sounds started and stopped so far, as "start 0 bgm/A.ogg loop -1000"
    // and "stop 3" lines (volume changes as "volume 1 -2000").
    std::vector<std::string> SoundLines() const;
    // The attenuation of the whole output.
    int32_t MasterAttenuation() const;

    testing_support::TempDir dir;
    host::HeadlessClock clock{10000};
    host::HeadlessFrameSurface frame{800, 600};
    host::ScriptedMessageBox boxes;
    host::CaptureDebugSink debug;
    int frames = 0;
    bool render = true;
    // Input of each frame (absent: nothing held), read at the frame's start.
    std::map<int, InputStateWords> input;
    // A script request thrown by the frame step of that frame number.
    std::map<int, int> requests;
    // Called at the end of every frame step with its number.
    std::function<void(int frame)> onFrame;
    std::vector<HeardSound> heard;
    CommandProbes probes;
    std::unique_ptr<GuiScriptStateGroup> host;

private:
    std::shared_ptr<host::HeadlessAudioDevice> device_;
    std::unique_ptr<host::ScopedAudioDeviceFactory> factory_;
    std::unique_ptr<host::ScopedMessageBoxHost> boxGuard_;
    std::unique_ptr<host::ScopedDebugSink> debugGuard_;
};

}  // namespace game_test
