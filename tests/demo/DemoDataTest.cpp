/*
 * Checks the generated demo data against the tables it was made from and against what the game
 * code asks of it. The data is opened from two roots, the packed archives and the loose files, and
 * the picture and sound tests run the same checks on both through the game's own loaders. The
 * script tests compile or tokenise the packed scenario, collect the names it uses and look them up
 * in the tables. Together they tie the scripts, the galleries and the screens' source rectangles
 * to entries that exist, have the right size and can be decoded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "draw/surface/DibSurface.h"
#include "foundation/Archive.h"
#include "foundation/ByteSource.h"
#include "foundation/ExceptionHandle.h"
#include "host/AudioMixer.h"
#include "host/DebugSink.h"
#include "host/SafeFile.h"
#include "host/TextConvert.h"
#include "host/headless/CaptureDebugSink.h"
#include "script/Galleries.h"
#include "script/PicturesByName.h"
#include "sound/OggSoundStream.h"
#include "sound/SoundSlot.h"
#include "textscript/BranchTable.h"
#include "textscript/ScriptLexer.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/ScriptVariable.h"
#include "tools/demogen/DemoData.h"

namespace {

using demo::DataSet;
using demo::Picture;
using demo::Region;
using demo::Sound;

// The message window is tinted from the frame area of "SYSTEM": it must be
// opaque white for the tint to come out exact, and the picture must hold every
// rectangle the screens cut from it.
constexpr demo::Region kFrame = demo::RegionOf("SYSTEM", "frame");
static_assert(kFrame.color == 0xFFFFFFFFu);
// Right and bottom are exclusive, so the frame is 800 by 200 pixels, starting 40 rows down.
static_assert(kFrame.rect.left == 0 && kFrame.rect.top == 40 && kFrame.rect.right == 800 && kFrame.rect.bottom == 240);
constexpr const Picture& kSystem = demo::kPictures[demo::PictureIndex("SYSTEM")];
// 808 is the lowest row edge that the screens reach in this picture; the same extent is asked of
// the decoded file in the last test.
static_assert(kSystem.width >= 800 && kSystem.height >= 808 && kSystem.set == DataSet::System);

// The three directories are macros supplied by the build: the root with the archives, the root
// with the loose files, and the source tree's scripts.
const std::string kDataDir = DEMO_DATA_DIR;
const std::string kLooseDir = DEMO_LOOSE_DIR;
const std::string kScriptDir = DEMO_SCRIPT_DIR;

std::string Join(const std::string& dir, std::string_view name) {
    return dir + "/" + std::string(name);
}

// The three data sources of one data root, closed at the end.
struct DataSources {
    // Names the root in failure messages, since the same loop body runs for both.
    std::string label;
    // The destructor closes these three, so the struct owns them. It is handed around in a
    // unique_ptr because a copy would close the same archives a second time.
    Archive* system = nullptr;
    Archive* script = nullptr;
    Archive* sound = nullptr;

    ~DataSources() {
        CloseArchive(system);
        CloseArchive(script);
        CloseArchive(sound);
    }
    // Any set other than System and Script ends up at the sound source, so a new kind of set needs
    // a branch of its own here.
    Archive* For(DataSet set) const {
        return set == DataSet::System ? system : set == DataSet::Script ? script : sound;
    }
};

std::unique_ptr<DataSources> Packed() {
    auto s = std::make_unique<DataSources>();
    s->label = "archives";
    s->system = OpenArchive5(Join(kDataDir, demo::kSystemArchive).c_str());
    s->script = OpenArchive5(Join(kDataDir, demo::kScriptArchive).c_str());
    s->sound = OpenArchive5(Join(kDataDir, demo::kSoundArchive).c_str());
    return s;
}

// Only scripts and sounds are loose here. The system data is an archive in this root as well,
// opened by the same call as in the packed one.
std::unique_ptr<DataSources> Loose() {
    auto s = std::make_unique<DataSources>();
    s->label = "loose files";
    s->system = OpenArchive5(Join(kLooseDir, demo::kSystemArchive).c_str());
    s->script = OpenDirectoryArchive(Join(kLooseDir, demo::kLooseScriptDir).c_str());
    s->sound = OpenDirectoryArchive(Join(kLooseDir, demo::kLooseSoundDir).c_str());
    return s;
}

std::string EntryBytes(Archive* source, const std::string& entry) {
    uint32_t size = 0;
    ArchiveBuffer data = LoadArchiveEntry(source, entry.c_str(), &size);
    // The length is passed explicitly so that zero bytes inside binary entries such as sounds and
    // pictures do not cut the string short.
    return std::string(reinterpret_cast<const char*>(data.get()), size);
}

// The picture as the game layer loads it by name; a ".gdt" also gives its
// header, whose name and values are checked on the way.
std::unique_ptr<DibSurface> Decode(const Picture& p, Archive* source) {
    // Passed for every format but read only for a ".gdt", where the first two values are the width
    // and height and the name is the picture's bare name.
    GdtHeader header{};
    std::unique_ptr<DibSurface> surface;
    try {
        surface = LoadSurfaceByName(source, std::string(p.name).c_str(), 0, 0, &header);
    } catch (const ExceptionHandle& e) {
        // A load error becomes an ordinary test failure and a null result, so the caller can skip
        // this picture and go on with the next.
        ADD_FAILURE() << e.Message;
        return nullptr;
    }
    if (p.format == demo::PictureFormat::Gdt) {
        EXPECT_EQ(header.values[0], p.width);
        EXPECT_EQ(header.values[1], p.height);
        EXPECT_EQ(std::string_view(header.name), demo::BareName(p.name));
    }
    return surface;
}

// Tells whether any region of the picture holds the point. Left and top belong to a region, right
// and bottom do not, so two regions that touch never share a pixel.
bool Covered(const Picture& p, int32_t x, int32_t y) {
    return std::any_of(p.regions.begin(), p.regions.end(), [&](const Region& r) {
        return x >= r.rect.left && x < r.rect.right && y >= r.rect.top && y < r.rect.bottom;
    });
}

// Each region's corners and centre have its colour; the pixels just outside
// each edge, where no other region lies, are transparent.
void ExpectColours(const Picture& p, const DibSurface& surface) {
    const PixelBuffer& b = surface.Buffer();
    for (const Region& r : p.regions) {
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.index) + " look " +
                     std::to_string(static_cast<int>(r.look)));
        const RECT& q = r.rect;
        // The last column and row are at right - 1 and bottom - 1, because the rectangle's far
        // edges are exclusive.
        const int32_t inside[][2] = {{q.left, q.top},
                                     {q.right - 1, q.top},
                                     {q.left, q.bottom - 1},
                                     {q.right - 1, q.bottom - 1},
                                     {(q.left + q.right) / 2, (q.top + q.bottom) / 2}};
        for (const auto& [x, y] : inside) EXPECT_EQ(b.Pixel32(x, y), r.color) << "at " << x << ", " << y;
        // One point for each edge: left and right are probed on the top row, top and bottom in the
        // first column.
        const int32_t outside[][2] = {{q.left - 1, q.top}, {q.right, q.top}, {q.left, q.top - 1}, {q.left, q.bottom}};
        for (const auto& [x, y] : outside) {
            // A region on the picture's border has no pixel beyond that edge: with left at 0 the
            // probe would be at x = -1. Points inside a neighbouring region carry that region's
            // colour and are skipped as well.
            if (x < 0 || y < 0 || x >= p.width || y >= p.height || Covered(p, x, y)) continue;
            EXPECT_EQ(b.Pixel32(x, y), demo::kTransparent) << "at " << x << ", " << y;
        }
    }
}

class DemoDataTest : public ::testing::Test {
protected:
    // Collects debug output so that a failed compile can print it. It is declared before the guard
    // so that it is destroyed after it and the guard never refers to a dead sink.
    host::CaptureDebugSink debug;
    host::ScopedDebugSink debugGuard{&debug};
};

TEST_F(DemoDataTest, TheArchivesOpenAndTheLooseSetIsADataRootOfItsOwn) {
    for (auto make : {Packed, Loose}) {
        std::unique_ptr<DataSources> s;
        ASSERT_NO_THROW(s = make());
        SCOPED_TRACE(s->label);
        EXPECT_NE(s->system, nullptr);
        EXPECT_NE(s->script, nullptr);
        EXPECT_NE(s->sound, nullptr);
    }
    // The program takes the loose files where "script/data/_start.txt" lies
    // beside system.saf: so the archives' root must not have it, and the
    // loose root must.
    const std::string probe = std::string(demo::kLooseScriptDir) + "/_start.txt";
    EXPECT_FALSE(std::filesystem::exists(Join(kDataDir, probe)));
    EXPECT_TRUE(std::filesystem::exists(Join(kLooseDir, probe)));
    EXPECT_TRUE(std::filesystem::exists(Join(kLooseDir, demo::kSystemArchive)));
}

TEST_F(DemoDataTest, EveryPictureDecodesAtItsSizeWithTheTablesColours) {
    for (auto make : {Packed, Loose}) {
        const std::unique_ptr<DataSources> s = make();
        SCOPED_TRACE(s->label);
        // An ASSERT returns from the function it stands in. Inside this lambda that means one bad
        // picture ends its own check and the loops below carry on.
        auto check = [&s](const Picture& p) {
            const std::string entry = std::string(p.name) + std::string(demo::Extension(p.format));
            SCOPED_TRACE(entry);
            std::string file;
            // Reading the raw entry first separates a missing or unreadable entry from one that is
            // there but does not decode.
            ASSERT_NO_THROW(file = EntryBytes(s->For(p.set), entry));
            const std::unique_ptr<DibSurface> surface = Decode(p, s->For(p.set));
            if (!surface) return;
            // These must stay fatal: the colour check reads pixels at the table's coordinates and
            // would run off a smaller surface.
            ASSERT_EQ(surface->Width(), p.width);
            ASSERT_EQ(surface->Height(), p.height);
            ExpectColours(p, *surface);
        };
        for (const Picture& p : demo::kPictures) check(p);
        for (const Picture& p : demo::kCgPictures) check(p);
    }
}

TEST_F(DemoDataTest, EverySoundHasItsFormatAndLength) {
    for (auto make : {Packed, Loose}) {
        const std::unique_ptr<DataSources> s = make();
        SCOPED_TRACE(s->label);
        for (const Sound& sound : demo::kSounds) {
            SCOPED_TRACE(std::string(sound.entry));
            Archive* source = s->For(sound.set);
            host::WaveFormat format;
            uint32_t frames = 0;
            if (sound.format == demo::SoundFormat::Wave) {
                const std::string file = EntryBytes(source, std::string(sound.entry));
                const uint8_t* samples = nullptr;
                uint32_t bytes = 0;
                ASSERT_EQ(ParseWave(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()),
                                    &format, &samples, &bytes),
                          1);
                EXPECT_EQ(format.bitsPerSample, demo::kWaveBits);
                // The data length in bytes over the bytes per frame: 88200 bytes of 4-byte frames
                // are 22050 frames. An unset format has a block size of 0 and gives 0 frames
                // instead of a division by zero.
                frames = format.blockAlign ? bytes / format.blockAlign : 0;
            } else {
                SoundStream* stream = NewOggSoundStream(NewEntryByteSource(source));
                // The result is kept and asserted only after Release, because a fatal check here
                // would leave the test with the stream still allocated.
                const int opened = stream->Open(std::string(sound.entry).c_str());
                format = stream->GetFormat();
                frames = format.blockAlign ? stream->GetLength() / format.blockAlign : 0;
                stream->Release();
                ASSERT_EQ(opened, 1);
            }
            EXPECT_EQ(format.channels, sound.channels);
            EXPECT_EQ(format.samplesPerSec, sound.rate);
            EXPECT_EQ(frames, sound.frames);
        }
    }
}

// The demo's script sources (UTF-8, in the source tree).
std::vector<std::filesystem::path> ScriptSources() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(kScriptDir))
        if (e.path().extension() == ".txt") out.push_back(e.path());
    // Directory order is unspecified; sorting keeps the order of the checks, and of any failures,
    // the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// The first CR or LF that is not part of a CR LF pair, or npos.
size_t BareLineEnd(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return i;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return i;
    }
    return std::string::npos;
}

TEST_F(DemoDataTest, TheScriptsAreTheSourcesInCp932WithCrLf) {
    const std::vector<std::filesystem::path> sources = ScriptSources();
    ASSERT_FALSE(sources.empty());
    const std::unique_ptr<DataSources> packed = Packed();
    const std::unique_ptr<DataSources> loose = Loose();
    for (const auto& path : sources) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        std::string utf8;
        ASSERT_TRUE(host::ReadFileWhole(path.string(), utf8));
        // A checkout may hold the sources with either kind of line end, so CR is dropped from both
        // sides before the texts are compared.
        std::erase(utf8, '\r');
        const std::string game = EntryBytes(packed->script, name);
        EXPECT_EQ(EntryBytes(loose->script, name), game);
        EXPECT_EQ(BareLineEnd(game), std::string::npos) << "a line end that is not CR LF";
        std::string back;
        std::string withoutCr = game;
        std::erase(withoutCr, '\r');
        // Decoding the packed script back and comparing it with the source also catches characters
        // that were lost or replaced on the way to code page 932.
        ASSERT_TRUE(host::Utf8FromCp932(withoutCr, back));
        EXPECT_EQ(back, utf8);
        // A script with no line end at all would pass the check for bare ones, so this asks for at
        // least one CR.
        EXPECT_NE(game, withoutCr) << "the script has no line end";
    }
}

// The entries a background or character code draws, as the compositions
// name their layers.
std::vector<std::string> BackgroundLayers(const std::string& code) {
    std::vector<std::string> out{code.substr(0, 3) + "0000"};
    for (size_t k = 0; k < 4; ++k) {
        if (code[3 + k] == '0') continue;
        std::string layer = code.substr(0, 3) + "0000";
        layer[3 + k] = code[3 + k];
        out.push_back(layer);
    }
    return out;
}

// A letter and three two-digit parts, where "00" leaves a part out. The first part's layer begins
// with "H" whatever the letter is: "A010203" gives "H010000", "A000200" and "A000003". A code with
// three empty parts gives no layers.
std::vector<std::string> CharacterLayers(const std::string& code) {
    const std::string letter = code.substr(0, 1), c1 = code.substr(1, 2), c2 = code.substr(3, 2),
                      c3 = code.substr(5, 2);
    std::vector<std::string> out;
    if (c1 != "00") out.push_back("H" + c1 + "0000");
    if (c2 != "00") out.push_back(letter + "00" + c2 + "00");
    if (c3 != "00") out.push_back(letter + "0000" + c3);
    return out;
}

TEST_F(DemoDataTest, TheScenarioCompilesAndNamesOnlyDataThatExists) {
    const std::unique_ptr<DataSources> packed = Packed();
    // The variables are global, so they are cleared before the compile to start from nothing and
    // again at the end to leave nothing to later tests. A fatal failure skips the second clearing,
    // which makes the first one necessary.
    ScriptVariables.Clear();
    ScriptStateGroup scenario;
    const std::string branches = EntryBytes(packed->script, "iv.txt");
    const std::string text = EntryBytes(packed->script, "_start.txt");
    ASSERT_NO_THROW(scenario.ReadBranchTable(branches, "iv.txt")) << debug.All();
    ASSERT_NO_THROW(scenario.Compile(text, "_start.txt")) << debug.All();

    ASSERT_EQ(scenario.branchDefaults.count, kBranchDefaultCount);
    for (ListItem* item = scenario.branchDefaults.head; item; item = item->next) {
        const auto* d = static_cast<BranchDefault*>(item);
        EXPECT_NE(scenario.FindLabel(d->label.c_str()), nullptr) << "iv.txt names the label " << d->label;
    }
    // The route screen's keys 1 to 6 and the ending's key 7 each have a rule,
    // and every rule a label.
    std::set<int32_t> keys;
    for (ListItem* item = scenario.branchRules.head; item; item = item->next) {
        const auto* r = static_cast<BranchRule*>(item);
        keys.insert(r->key);
        EXPECT_NE(scenario.FindLabel(r->label.c_str()), nullptr) << "iv.txt names the label " << r->label;
    }
    EXPECT_EQ(keys, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    // A new game without the prologue starts at its label.
    EXPECT_NE(scenario.FindLabel("PRSK"), nullptr);
    // The first scene of the replay gallery is there, flagged when it is played.
    ScriptState* replay = scenario.FindLabel("AJ01");
    ASSERT_NE(replay, nullptr);
    bool flagged = false, ended = false;
    // Walks from the label to the first SED and stops there, so a flag command that belongs to a
    // later scene does not count for this one.
    for (ScriptState* node = replay->Next(); node && !ended; node = node->Next()) {
        flagged = flagged || (node->type == ScriptCommand::SFS && std::string(node->ArgText(0)) == "AJ01");
        ended = node->type == ScriptCommand::SED;
    }
    EXPECT_TRUE(flagged);
    EXPECT_TRUE(ended) << "the scene ends for a replay";

    // The walk only gathers names; they are looked up afterwards, once the whole scenario has been
    // read.
    std::vector<std::string> pictures, sounds;
    bool ends = false;
    for (ScriptState* node = scenario.First(); node; node = node->Next()) {
        // A command without an argument gives a null text, which must not reach the string
        // constructor.
        const std::string arg = node->ArgText(0) ? node->ArgText(0) : "";
        SCOPED_TRACE("line " + std::to_string(node->line) + ": " + arg);
        switch (node->type) {
            case ScriptCommand::GRP:
                // These two words stand for no picture of their own, and at five characters they
                // would fail the length check below.
                if (arg == "BLACK" || arg == "WHITE") break;
                // The layer helpers index and cut the code up to its seventh character, so the
                // length has to be settled before they are called.
                ASSERT_EQ(arg.size(), 7u);
                for (const std::string& layer : BackgroundLayers(arg)) pictures.push_back(layer);
                break;
            case ScriptCommand::CHR:
            case ScriptCommand::CHL:
                ASSERT_EQ(arg.size(), 7u);
                for (const std::string& layer : CharacterLayers(arg)) pictures.push_back(layer);
                break;
            case ScriptCommand::WAV:
                // "00" names no file, for music here and for voices below. The sound effect
                // commands have no such exception: whatever they name must exist.
                if (arg != "00") sounds.push_back("bgm/" + arg + ".ogg");
                break;
            case ScriptCommand::VOI:
                if (arg != "00") sounds.push_back("voice/" + arg + ".ogg");
                break;
            case ScriptCommand::S1A:
            case ScriptCommand::S1B:
            case ScriptCommand::S2A:
            case ScriptCommand::S2B:
                sounds.push_back("se/" + arg + ".ogg");
                break;
            case ScriptCommand::END:
            case ScriptCommand::END1:
            case ScriptCommand::END2:
                ends = true;
                break;
            default:
                break;
        }
    }
    EXPECT_TRUE(ends) << "the scenario never reaches an ending";
    // Pictures are looked up by bare name, while sounds need their folder and extension. Each must
    // also belong to the set that the game reads it from.
    for (const std::string& name : pictures) {
        const Picture* p = demo::FindPicture(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->set, DataSet::Script) << name;
    }
    for (const std::string& entry : sounds) {
        const Sound* s = demo::FindSound(entry);
        ASSERT_NE(s, nullptr) << entry;
        EXPECT_EQ(s->set, DataSet::Sound) << entry;
    }
    ScriptVariables.Clear();
}

// The scenario uses every keyword of the language, the voice sign and both
// kinds of comment line.
TEST_F(DemoDataTest, TheScenarioUsesEveryCommandOfTheLanguage) {
    const std::unique_ptr<DataSources> packed = Packed();
    const std::string text = EntryBytes(packed->script, "_start.txt");
    ScriptReader reader;
    reader.SetFileName("_start.txt");
    reader.StartReading(text);
    std::set<int> tokens;
    const char* value = nullptr;
    // Runs the lexer alone, without compiling, and keeps just the kinds of token that occur. The
    // token values are not needed here.
    for (int token; (token = LexToken(&value, reader)) != ScriptToken::End;) tokens.insert(token);
    std::vector<std::string> missing;
    // The keyword table ends with an entry whose name is null. Missing keywords are gathered so
    // that one failure lists them together.
    for (const KeywordEntry* k = KeywordTable; k->name; ++k)
        if (!tokens.count(k->token)) missing.push_back(k->name);
    // These four are looked for separately from the keyword table and are reported by their token
    // names.
    for (int token :
         {int{ScriptToken::MESSAGE}, int{ScriptToken::VOI2}, int{ScriptToken::CMT1}, int{ScriptToken::CMT2}})
        if (!tokens.count(token)) missing.push_back(TokenName(token));
    EXPECT_TRUE(missing.empty()) << "never used: " << testing::PrintToString(missing);
}

// The CG gallery's groups are the game's: the same prefixes and codes in the
// same order, and every layer of every code is a picture of the script data.
TEST_F(DemoDataTest, EveryPictureOfTheCgGalleryIsThere) {
    const std::unique_ptr<DataSources> packed = Packed();
    // Fatal, because the loop below indexes the demo's groups by the game's count.
    ASSERT_EQ(std::size(demo::kCgGroups), kCgGroupCount);
    for (size_t g = 0; g < kCgGroupCount; ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        EXPECT_EQ(demo::kCgGroupPrefixes[g], CgGroupPrefixes[g]);
        std::vector<std::string> demoCodes, gameCodes;
        demo::ForEachCode(demo::kCgGroups[g], [&](std::string_view code) { demoCodes.emplace_back(code); });
        for (size_t i = 0; i < CgGroupLists[g].count; ++i) gameCodes.emplace_back(CgGroupLists[g].codes[i]);
        // Comparing the vectors checks the order and the number of codes as well as the codes
        // themselves.
        EXPECT_EQ(demoCodes, gameCodes);
        for (const std::string& code : gameCodes)
            for (const std::string& layer : BackgroundLayers(code)) {
                const Picture* p = demo::FindPicture(layer);
                ASSERT_NE(p, nullptr) << code << ": " << layer;
                EXPECT_EQ(p->set, DataSet::Script) << layer;
                // Being in the table does not prove that the file was packed, so the archive is
                // asked too, under the full name with the extension of the picture's format.
                EXPECT_TRUE(ArchiveHasEntry(packed->script, (layer + std::string(demo::Extension(p->format))).c_str()))
                    << layer;
            }
    }
}

// Every picture the screens load by a name of their own, with the extent
// that the screens' source rectangles reach: each is in the table and
// decodes, from the archives and from the loose files, at least that large.
TEST_F(DemoDataTest, EveryPictureTheScreensLoadDecodesLargeEnoughForItsRectangles) {
    // A lower bound for one picture: the furthest right and bottom edges that the screens cut from
    // it.
    struct Need {
        std::string name;
        int32_t width, height;
    };
    std::vector<Need> needs = {
        {"SYSTEM", 800, 808},        // the window frame, the scroll bar's column down to 808
        {"brand", 800, 600},         // the logo, whole
        {"title/title", 800, 1192},  // the buttons' pointed-at images end at 1192
        {"title/cg_p1", 800, 656},   // the exit button's images below the background
        {"title/s_p1", 800, 656},      {"title/cg_thumb1", 284, 1897},  // 16 thumbnails, then the two stand-ins
        {"title/s_thumb1", 284, 1337},                                  // 11 thumbnails, then the two stand-ins
        {"title/bgm_mode", 800, 796},                                   // the third highlight ends at 796
        {"title/rm_parts", 106, 162},                                   // the close button's pointed-at image
        {"turnbg", 800, 600},          {"select/selbg", 800, 600},
    };
    // Numbered and lettered names are built here: "title/rm_base1" to 4, "ed01" to "ed08", and the
    // option pictures in two looks each, such as "select/SEL_A_0" and the wider "select/SEL_AB_0".
    for (int page = 1; page <= 4; ++page) needs.push_back({"title/rm_base" + std::to_string(page), 800, 600});
    for (int k = 1; k <= 8; ++k) needs.push_back({"ed0" + std::to_string(k), 800, 600});
    for (const char* option : {"A", "B", "C", "D"})
        for (const char* look : {"_0", "_1"}) needs.push_back({std::string("select/SEL_") + option + look, 170, 300});
    for (const char* option : {"AB", "CD"})
        for (const char* look : {"_0", "_1"}) needs.push_back({std::string("select/SEL_") + option + look, 356, 300});

    for (auto make : {Packed, Loose}) {
        const std::unique_ptr<DataSources> s = make();
        SCOPED_TRACE(s->label);
        for (const Need& need : needs) {
            SCOPED_TRACE(need.name);
            // "SYSTEM" is the one name in the list that is read from the system data; the others
            // come from the script data.
            Archive* source = need.name == "SYSTEM" ? s->system : s->script;
            std::unique_ptr<DibSurface> surface;
            try {
                surface = LoadSurfaceByName(source, need.name.c_str(), 0, 0, nullptr);
            } catch (const ExceptionHandle& e) {
                ADD_FAILURE() << e.Message;
                // Goes on to the next name, so one run reports each picture that fails to load.
                continue;
            }
            ASSERT_NE(surface, nullptr);
            // At least, not exactly: larger pictures still hold the rectangles, and exact sizes
            // are compared with the table in the decoding test above.
            EXPECT_GE(surface->Width(), need.width);
            EXPECT_GE(surface->Height(), need.height);
        }
    }
}

}  // namespace
