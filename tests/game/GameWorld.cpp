/*
 * Builds the world the game tests run in: plain coloured pictures encoded in several formats,
 * archives written to a temporary directory, and a fixture that replaces the clock, message boxes,
 * debug output, audio device and frame step with ones a test controls. Whenever the code under
 * test steps a frame, GameTest::Step runs. It raises planned requests, supplies that frame's
 * input, advances the clock, renders and then lets the test look. Sounds are recorded with the
 * number of the frame they came in.
 */
#include "GameWorld.h"

#include <sys/stat.h>

#include <cstring>
#include <utility>

#include "draw/display/RootWindowObject.h"
#include "draw/surface/DibSurface.h"
#include "foundation/ACT.h"
#include "foundation/Archive.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/FrameStep.h"
#include "foundation/LittleEndian.h"
#include "foundation/ScriptException.h"
#include "main/state/DataSources.h"
#include "main/state/GameSettings.h"
#include "main/state/ShellState.h"
#include "script/GameCommandSeams.h"
#include "script/GameScreen.h"
#include "script/GuiScriptStateGroup.h"
#include "script/SceneEntry.h"
#include "script/SoundsByName.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTesting.h"
#include "support/ScriptText.h"
#include "tools/fixtures/PictureFixtures.h"
#include "tools/saf/SafWriter.h"

namespace game_test {

uint32_t FlatPicture::At(int32_t x, int32_t y) const {
    // Areas are tried in order and a later one wins where they overlap. Their right and bottom
    // edges are exclusive.
    uint32_t argb = color;
    for (const auto& [r, c] : areas)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) argb = c;
    return argb;
}

std::vector<std::vector<uint8_t>> FlatPicture::BgraRows() const {
    std::vector<std::vector<uint8_t>> rows;
    for (int32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t argb = At(x, y);
            // The lowest byte goes first, so 0xFF112233 is written as 33 22 11 FF.
            for (int shift : {0, 8, 16, 24}) row.push_back(static_cast<uint8_t>(argb >> shift));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// B, G, R, A rows as R, G, B, A.
std::vector<std::vector<uint8_t>> RgbaRows(const FlatPicture& picture) {
    auto rows = picture.BgraRows();
    for (auto& row : rows)
        for (size_t i = 0; i + 3 < row.size(); i += 4) std::swap(row[i], row[i + 2]);
    return rows;
}

void MakeDirectories(const std::string& path) {
    // Creates every directory that is followed by a slash: "/t/a/b.png" makes /t and /t/a but not
    // b.png. Starting at 1 skips the leading slash. The result of mkdir is ignored because most of
    // the path usually exists already.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
}

}  // namespace

std::string PngOf(const FlatPicture& picture) {
    fixtures::PngPicture png;
    png.width = static_cast<uint32_t>(picture.width);
    png.height = static_cast<uint32_t>(picture.height);
    png.colorType = 6;  // RGB with alpha
    png.rows = RgbaRows(picture);
    return fixtures::MakePng(png);
}

std::string TiffOf(const FlatPicture& picture) {
    fixtures::TiffPicture tiff;
    tiff.width = static_cast<uint32_t>(picture.width);
    tiff.height = static_cast<uint32_t>(picture.height);
    tiff.samples = 4;
    for (const auto& row : RgbaRows(picture)) tiff.pixels.insert(tiff.pixels.end(), row.begin(), row.end());
    return fixtures::MakeTiff(tiff);
}

std::string DibOf(const FlatPicture& picture) {
    fixtures::TestDib dib = fixtures::MakeDib(32, picture.width, picture.height, picture.BgraRows());
    return std::string(reinterpret_cast<const char*>(dib.block.data()), dib.block.size());
}

std::string GdtOf(const FlatPicture& picture, std::array<int16_t, 4> values, std::string_view name) {
    return fixtures::MakeGdt(values, name, fixtures::MakeDib(32, picture.width, picture.height, picture.BgraRows()));
}

std::string BmpOf(const FlatPicture& picture) {
    const std::string dib = DibOf(picture);
    std::string s = "BM";
    // The file header takes 14 bytes: "BM", the file size, four zero bytes and the offset of the
    // pixels. That offset is 14 + 40 = 54, past the info header with which the DIB begins.
    AppendLe32(s, static_cast<uint32_t>(14 + dib.size()));
    AppendLe32(s, 0);
    AppendLe32(s, 14 + 40);
    return s + dib;
}

namespace {

class ProbeState : public GuiScriptState {
public:
    ScriptState* Execute() override {
        // The cast holds because only ProbeHost::NewState makes these nodes. A probe registered
        // for the command's type replaces it and returns the node to go on with; other commands
        // run as usual.
        const CommandProbes& probes = static_cast<ProbeHost*>(Group())->probes();
        auto probe = probes.find(type);
        return probe != probes.end() ? probe->second(*this) : GuiScriptState::Execute();
    }
};

}  // namespace

ScriptState* ProbeHost::NewState() {
    return MakeState<ProbeState>();
}

// A probe for commands a test wants skipped: it does nothing and goes on with the next node.
ScriptState* GameTest::PassOver(GuiScriptState& node) {
    return node.Next();
}

// Resets the globals of the game layer and installs the test's replacements. The order matters:
// the boxes, debug sink and clock come first, and the script host is made last, when the root,
// sound and settings are in place.
void GameTest::SetUp() {
    boxGuard_ = std::make_unique<host::ScopedMessageBoxHost>(&boxes);
    debugGuard_ = std::make_unique<host::ScopedDebugSink>(&debug);
    host::SetClock(&clock);
    InitActSlots();
    InputState = InputStateWords{};

    RootObject = new RootWindowObject;
    ASSERT_EQ(RootObject->View().Attach(&frame), 1);
    // Opaque black, so a pixel nothing was drawn on reads as 0xFF000000.
    RootObject->View().SetBackgroundColor(0xFF000000);
    SetFrameStepHandler([this] { Step(); });

    Settings = GameSettings{};
    Settings.EnableVoice = Settings.EnableBgm = Settings.EnableSe = 1;
    Settings.MainVolume = Settings.BgmVolume = Settings.VoiceVolume = Settings.SeVolume = 100;
    const uint8_t color[4] = {0x20, 0x40, 0x60, 0xC0};
    std::memcpy(Settings.BaseColor, color, sizeof color);

    for (SceneEntry* e : {&SceneDisplay, &SceneChl, &SceneBgm, &SceneSe1, &SceneSe2}) *e = SceneEntry{};
    for (std::string& name : PlayingSoundNames) name.clear();
    SkipState = AutoMode = MessageShown = TransitionBits = 0;
    PendingLoadSlot = 0;
    PendingScriptRequest = RequestNone;
    SeenCgPrefixes = new std::vector<std::string>;
    GetGameCommandSeams() = GameCommandSeams{};

    // The interface picture: transparent but for the frame area and the side buttons.
    SystemPicture = new DibSurface(32);
    ASSERT_EQ(SystemPicture->Create(800, 808), 1);
    SystemPicture->FillRect(0, 40, 800, 200, kFrameAreaColor);
    SystemPicture->FillRect(752, 288, 48, 120, kButtonColor);

    device_ = std::make_shared<host::HeadlessAudioDevice>();
    // A copy for the lambda, which thus shares ownership of the device. The fixture keeps its own
    // reference to read the master volume.
    auto device = device_;
    factory_ = std::make_unique<host::ScopedAudioDeviceFactory>([device] { return device; });
    // Must be chosen before InitSound, which is where the sound system starts.
    SetSoundThreadStartForTesting(SoundThreadStart::Manual);
    SoundParams params;
    params.rate = 22050;
    params.streamSize = 1;
    ASSERT_EQ(InitSound(nullptr, params), 0);
    // Installed after InitSound, so heard begins without anything from the start-up.
    SetSoundObserver([this](const SoundEvent& e) { heard.push_back({frames, e}); });

    DataRoot = dir.path() + "/";
    host = MakeHost();
}

// Undoes SetUp roughly in reverse. The script host goes first, while the scene tree and the sound
// system it may use still exist.
void GameTest::TearDown() {
    host.reset();
    // Removed before the shutdown so that nothing it does is recorded through this fixture.
    SetSoundObserver({});
    ShutdownSound();
    SetSoundThreadStartForTesting(SoundThreadStart::Normal);
    factory_.reset();
    // These pointers are global. They are set to null because the next test's Use functions close
    // whatever they find there.
    for (Archive** source : {&SystemSource, &ScriptSource, &SoundSource}) {
        CloseArchive(*source);
        *source = nullptr;
    }
    delete SystemPicture;
    SystemPicture = nullptr;
    // Step draws RootObject, so the handler goes before the root does.
    SetFrameStepHandler(nullptr);
    RootObject->Destroy();
    RootObject = nullptr;
    ShutdownActSlots();
    GetGameCommandSeams() = GameCommandSeams{};
    delete SeenCgPrefixes;
    SeenCgPrefixes = nullptr;
    Settings = GameSettings{};
    SkipState = AutoMode = MessageShown = TransitionBits = 0;
    InputState = InputStateWords{};
    // The clock is a member of the fixture and must not stay installed after it.
    host::SetClock(nullptr);
    debugGuard_.reset();
    boxGuard_.reset();
}

void GameTest::Step() {
    ++frames;
    auto request = requests.find(frames);
    // A request ends the frame at once: it is counted, but gets no input, clock tick or picture.
    // The counter only grows, so the entry does not fire again.
    if (request != requests.end()) throw ScriptException{request->second};
    // A request of the game layer, as the shell's frame step takes it.
    if (const int pending = std::exchange(PendingScriptRequest, RequestNone)) {
        // The request was cleared as it was read, so the code that catches the exception can step
        // further frames without meeting it again.
        switch (pending) {
            case RequestTitle:
                throw ScriptException{ReturnToTitle};
            case RequestLoad:
                throw ScriptException{LoadPendingSlot};
            default:
                throw ScriptException{StepBack};
        }
    }
    auto words = input.find(frames);
    // Input lasts for one frame. A button held longer needs an entry for each frame, and a frame
    // without one sees nothing pressed.
    InputState = words != input.end() ? words->second : InputStateWords{};
    clock.Advance(16);
    if (render) RootObject->View().RenderFrame(nullptr, 0);
    // Called last, so the test sees the picture of the frame just drawn.
    if (onFrame) onFrame(frames);
}

namespace {

Archive* WriteArchive(testing_support::TempDir& dir, const DataFiles& files) {
    // Numbers the files so that a second archive in the same directory does not overwrite one that
    // may still be open.
    static int serial = 0;
    saf::SafWriter writer;
    for (const auto& [path, data] : files) writer.AddFile(path, data);
    const std::string path = dir.File("source" + std::to_string(++serial) + ".saf");
    writer.WriteFile(path);
    return OpenArchive5(path.c_str());
}

}  // namespace

void GameTest::UseScriptArchive(const DataFiles& files) {
    CloseArchive(ScriptSource);
    ScriptSource = WriteArchive(dir, files);
}

void GameTest::UseSoundArchive(const DataFiles& files) {
    CloseArchive(SoundSource);
    SoundSource = WriteArchive(dir, files);
}

Archive* GameTest::OpenDirectory(const std::string& name, const DataFiles& files) {
    for (const auto& [path, data] : files) {
        const std::string file = dir.File(name + "/" + path);
        MakeDirectories(file);
        testing_support::WriteFile(file, data);
    }
    // Makes the directory itself even when there are no files. The trailing slash is needed, as
    // MakeDirectories leaves out the last part of a path.
    MakeDirectories(dir.File(name + "/"));
    return OpenDirectoryArchive(dir.File(name).c_str());
}

void GameTest::UseSoundDirectory(const std::string& name, const DataFiles& files) {
    CloseArchive(SoundSource);
    SoundSource = OpenDirectory(name, files);
}

void GameTest::Compile(std::u8string_view utf8) {
    const std::string text = testing_support::ScriptText(utf8);
    // The name given here is what script errors report as their source.
    host->Compile(text, "test.txt");
}

int GameTest::Run(int page) {
    return host->Run(page);
}

std::string GameTest::RunFailure(int page) {
    try {
        host->Run(page);
    } catch (const ExceptionHandle& e) {
        return e.Message;
    }
    // Reached only when the run came to its end without throwing.
    ADD_FAILURE() << "the run ended without an error";
    return {};
}

int GameTest::RootChildren() const {
    int n = 0;
    for (SceneNode* c = RootObject->FirstChild(); c; c = c->NextSibling()) ++n;
    return n;
}

int32_t GameTest::MasterAttenuation() const {
    return device_->Mixer().MasterVolume();
}

std::vector<std::string> GameTest::SoundLines() const {
    std::vector<std::string> lines;
    for (const HeardSound& h : heard) {
        const SoundEvent& e = h.event;
        switch (e.kind) {
            case SoundEvent::Start:
                // Gives "start CHANNEL NAME loop ATTENUATION", or "once" in place of "loop". Tests
                // match and cut these lines as text, so the spacing is part of the format.
                lines.push_back("start " + std::to_string(e.channel) + " " + e.name + (e.loop ? " loop " : " once ") +
                                std::to_string(e.attenuation));
                break;
            case SoundEvent::Stop:
                lines.push_back("stop " + std::to_string(e.channel));
                break;
            case SoundEvent::Volume:
                lines.push_back("volume " + std::to_string(e.channel) + " " + std::to_string(e.attenuation));
                break;
        }
    }
    return lines;
}

}  // namespace game_test
