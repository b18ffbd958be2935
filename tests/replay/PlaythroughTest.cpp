// The demo played as a player plays it, through the replay tool: one pass
// from the maker's logo to the menu's exit (tests/replay/playthrough), its
// snaps probed against the generator's colours, its logs and the files it
// leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ReplayFixture.h"
#include "foundation/LittleEndian.h"
#include "tools/demogen/DemoData.h"
#include "tools/replay/ReplayRun.h"

using testing_support::ReadFile;

namespace {

using namespace replay_test;

// 0xRRGGBB of a generator colour.
constexpr uint32_t Rgb(uint32_t argb) {
    return argb & 0xFFFFFF;
}

constexpr uint32_t Color(std::string_view picture, std::string_view region, int32_t index = 0,
                         demo::Look look = demo::Look::Plain) {
    return Rgb(demo::ColorOf(picture, region, index, look));
}

// `top` drawn at `opacity` over `under`, channel by channel as the blender
// rounds down.
constexpr uint32_t Over(uint32_t top, uint32_t under, uint32_t opacity) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t t = (top >> shift) & 0xFF, u = (under >> shift) & 0xFF;
        out |= ((t * opacity + u * (255 - opacity)) / 255) << shift;
    }
    return out;
}

// Within one step of rounding on every channel.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) return false;
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// The zero-terminated strings of a list that ends with an empty one.
std::vector<std::string> NameList(const std::string& bytes, size_t& at) {
    std::vector<std::string> names;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos) break;
        std::string name = bytes.substr(at, end - at);
        at = end + 1;
        if (name.empty()) break;
        names.push_back(name);
    }
    return names;
}

const uint8_t* Bytes(const std::string& s, size_t at) {
    return reinterpret_cast<const uint8_t*>(s.data()) + at;
}

// The background of the first pages, with the pictures the scenes put over it.
constexpr uint32_t kBackground = Color("A020000", "background");
constexpr uint32_t kPointedRest = 128;  // side buttons and panels at rest
constexpr uint32_t kHistoryDim = 192;   // the history's black backdrop

class PlaythroughTest : public ReplayRunTest {
protected:
    void SetUp() override {
        ReplayRunTest::SetUp();
        run = Replay(ReadFile(std::string(PLAYTHROUGH_DIR) + "/whole-pass.txt"), "--frames 20000");
    }
    ToolRun run;
};

TEST_F(PlaythroughTest, EndsWithTheConfirmedExitAndEveryLineUsed) {
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("not reached"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no message box asked"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no dialog was open"), std::string::npos) << run.output;
    // The save item stays grayed while a scene is replayed.
    EXPECT_NE(run.output.find("menu item 40010 is grayed: it is not chosen"), std::string::npos) << run.output;
    // A new game, the quick load, the ending's title, the menu's return to
    // it; nothing else reached the debug output.
    EXPECT_EQ(Lines(Log("debug.log")),
              (std::vector<std::string>{"DirectX=800", "Initial Start", "Load Start (number=90)", "Reset Start",
                                        "Reset Start"}));
}

TEST_F(PlaythroughTest, TheSnapsShowWhatEachScreenDraws) {
    struct Probe {
        const char* snap;
        int x, y;
        uint32_t color;
        const char* what;
    };
    const uint32_t face1 = Color("A000001", "face"), face2 = Color("A000002", "face");
    const uint32_t overlay = Color("A020001", "overlay", 3);
    const uint32_t panel = Over(Color("SYSTEM", "panel"), kBackground, kPointedRest);
    const Probe probes[] = {
        {"first-page", 5, 5, kBackground, "the background"},
        {"first-page", 48, 110, Color("H010000", "H"), "the character's H picture"},
        {"first-page", 600, 100, face1, "the first face"},
        {"first-page", 600, 300, Color("A000100", "body"), "the body"},
        {"quick-saved", 120, 345, panel, "the notice's backdrop"},
        {"second-page", 200, 350, overlay, "the overlay of the second background"},
        {"second-page", 600, 100, face2, "the second face"},
        {"history", 5, 5, Over(0, kBackground, kHistoryDim), "the scene dimmed"},
        {"history", 48, 20, Over(Color("SYSTEM", "voice mark"), kBackground, kHistoryDim), "the first voice mark"},
        {"history", 700, 20, Color("SYSTEM", "scroll up"), "the up arrow"},
        {"history", 700, 570, Color("SYSTEM", "scroll down"), "the down arrow"},
        {"load-question", 150, 222, panel, "the question's backdrop"},
        {"selection", 300, 170, Over(Color("SYSTEM", "panel"), Color("A010000", "background"), kPointedRest),
         "the selection's backdrop over the next background"},
        {"turn", 5, 5, Color("turnbg", "background"), "the route screen's turn"},
        {"route-screen", 5, 5, Color("select/selbg", "background"), "the route screen's backdrop"},
        {"route-screen", 100, 300, Color("select/SEL_A_0", "option"), "route A"},
        {"route-screen", 300, 300, Color("select/SEL_B_0", "option"), "route B"},
        {"route-screen", 500, 300, Color("select/SEL_C_0", "option"), "route C"},
        {"route-screen", 650, 300, Color("select/SEL_D_0", "option"), "route D"},
        {"joined-route", 100, 300, Color("select/SEL_AB_0", "option"), "A and B joined once B was walked"},
        {"joined-route", 300, 300, Color("select/SEL_AB_0", "option"), "A and B joined once B was walked"},
        {"joined-route", 500, 300, Color("select/SEL_C_0", "option"), "route C still apart"},
        {"ending", 5, 5, Color("ed01", "picture"), "the ending's first picture"},
        {"quick-loaded", 600, 100, face1, "the first page again"},
        {"quick-loaded", 200, 350, kBackground, "no overlay on the first page"},
        {"loaded", 200, 350, overlay, "the second page from slot 3"},
        {"loaded", 600, 100, face2, "the second face from slot 3"},
        {"configuration", 5, 5, Color("title/title", "background"), "the title"},
        {"configuration", 596, 324, Color("title/title", "config", 0, demo::Look::Normal), "system settings"},
        {"configuration", 596, 372, Color("title/title", "config", 1, demo::Look::Pointed), "sound settings pointed"},
        {"configuration", 596, 564, Color("title/title", "config", 3, demo::Look::Normal), "back"},
        {"replay-menu", 5, 5, Color("title/s_p1", "background"), "the scene replay's page"},
        {"replay-menu", 175, 200, Color("title/s_thumb1", "scene", 0, demo::Look::Normal), "the first scene, open"},
        {"replay-menu", 325, 200, Color("title/s_thumb1", "locked"), "the second scene, locked"},
        {"replay-menu", 720, 560, Color("title/s_p1", "exit", 0, demo::Look::Normal), "the exit button"},
        {"replayed-scene", 200, 350, overlay, "the replayed scene"},
        {"replayed-scene", 600, 100, face2, "the replayed scene's face"},
        {"replay-menu-again", 175, 200, Color("title/s_thumb1", "scene", 0, demo::Look::Normal), "the menu again"},
        {"title-again", 5, 5, Color("title/title", "background"), "the title after the extras"},
        {"prologue-question", 150, 222,
         Over(Color("SYSTEM", "panel"), Color("title/title", "background"), kPointedRest),
         "the question over the title"},
        {"skipped-prologue", 5, 5, Color("A010000", "background"), "the first background after the prologue"},
        {"skipped-prologue", 300, 170, Over(Color("SYSTEM", "panel"), Color("A010000", "background"), kPointedRest),
         "its selection"},
    };
    for (const Probe& p : probes) {
        Snap snap(dir.File(std::string("out/") + p.snap + ".png"));
        ASSERT_TRUE(snap.Ok()) << p.snap << run.output;
        EXPECT_PRED2(Near, snap.Pixel(p.x, p.y), p.color) << p.snap << ": " << p.what;
    }
    // The quick-save button is offered at a page of the game, not in a replay.
    Snap page(dir.File("out/second-page.png")), replayed(dir.File("out/replayed-scene.png"));
    const uint32_t window = replayed.Pixel(5, 595);
    EXPECT_NE(page.Pixel(770, 522), window);
    EXPECT_EQ(replayed.Pixel(770, 522), window);
}

TEST_F(PlaythroughTest, TheSoundsFollowThePlayer) {
    std::vector<std::string> voices, bgm01, music;
    std::string volumeChange;
    for (const std::string& line : Lines(Log("sound.log"))) {
        const size_t voice = line.find("start voice/");
        if (voice != std::string::npos) voices.push_back(line.substr(voice + 12, 5));
        if (line.find("channel 0 start bgm/BGM01.ogg") != std::string::npos) bgm01.push_back(line);
        const size_t bgm = line.find("channel 0 start bgm/");
        if (bgm != std::string::npos) music.push_back(line.substr(bgm + 20, 5));
        const size_t volume = line.find("channel 0 volume ");
        if (volume != std::string::npos) volumeChange = line.substr(volume + 17);
    }
    // The first three pages, the first voice played again from its mark in
    // the history between the second and the third; after the quick load the same three, the fourth
    // page's and the one in the dark; the second page loaded from slot 3; the
    // replayed scene's two pages.
    EXPECT_EQ(voices, (std::vector<std::string>{"V0001", "V0002", "V0001", "V0003", "V0001", "V0002", "V0003", "V0001",
                                                "V0004", "V0002", "V0002", "V0003"}));
    // The title's music, at the start, after the ending, after the return to
    // the title and after the replayed scene; the last at the volume the
    // sound settings chose.
    ASSERT_GE(bgm01.size(), 4u) << Log("sound.log");
    ASSERT_FALSE(volumeChange.empty()) << Log("sound.log");
    EXPECT_NE(bgm01.front().find("volume -1327 "), std::string::npos) << bgm01.front();
    EXPECT_NE(bgm01.back().find("volume " + volumeChange + " "), std::string::npos) << bgm01.back();
    EXPECT_NE(volumeChange, "-1327");
    // The new game after the prologue begins with the music of its second part.
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back(), "BGM03");
}

TEST_F(PlaythroughTest, TheBoxesAndDialogsAreTheOnesChosen) {
    const std::string boxes = Log("boxes.log");
    for (const std::string& expected : {
             U8(u8"dialog: 110 \"セーブ\""),
             U8(u8"> 1023 text 二ページ目"),
             // The load dialog lists the slot saved last, with its comment.
             U8(u8"dialog: 110 \"ロード\""),
             U8(u8"text 1023 \"二ページ目\""),
             U8(u8"dialog: 115 \"サウンド設定\""),
             U8(u8"> 1053 value 80"),
             U8(u8"text: 終了してもよろしいですか？\n"),
             std::string("answer: yes\n"),
         })
        EXPECT_NE(boxes.find(expected), std::string::npos) << expected << "\n" << boxes;
    const size_t slot = boxes.find(U8(u8"add 1021 \">03 "));
    ASSERT_NE(slot, std::string::npos) << boxes;
    EXPECT_NE(boxes.substr(slot, boxes.find('\n', slot) - slot).find(U8(u8"二ページ目")), std::string::npos);
}

TEST_F(PlaythroughTest, TheFilesHoldThePass) {
    // Slot 3: the comment, the second page, its scene and a screen thumbnail.
    const std::string slot = ReadFile(dir.File("bin/save/save03.dat"));
    ASSERT_GE(slot.size(), 65798u);
    EXPECT_EQ(std::string(slot.c_str() + 4), "二ページ目");
    EXPECT_EQ(static_cast<int32_t>(ReadLe32(Bytes(slot, 56))), 2) << "the page";
    EXPECT_EQ(static_cast<int32_t>(ReadLe32(Bytes(slot, 60))), 40) << "the thumbnail's header";
    EXPECT_EQ(static_cast<int32_t>(ReadLe32(Bytes(slot, 64))), 140);
    EXPECT_EQ(static_cast<int32_t>(ReadLe32(Bytes(slot, 68))), 105);
    // The thumbnail's top row is stored last; its first pixel is the
    // background's corner.
    const uint8_t* corner = Bytes(slot, 60 + 40 + 104 * 140 * 4);
    EXPECT_EQ(static_cast<uint32_t>(corner[2]) << 16 | corner[1] << 8 | corner[0], kBackground);
    const size_t bgm = 65636 + 2 * 32;
    EXPECT_NE(slot[bgm], 0);
    EXPECT_EQ(std::string(slot.c_str() + bgm + 1), "BGM02");

    // The quick save, from the first page, without a comment.
    const std::string quick = ReadFile(dir.File("bin/save/save91.dat"));
    ASSERT_GE(quick.size(), 65798u);
    EXPECT_EQ(quick[4], '\0');
    EXPECT_EQ(static_cast<int32_t>(ReadLe32(Bytes(quick, 56))), 1);
    EXPECT_FALSE(Exists(dir.File("bin/save/quick.dat")));
    EXPECT_FALSE(Exists(dir.File("bin/save/save92.dat")));

    // The system file: slot 3 the last chosen, the hero names, the pages
    // read, the replayable scene and the prefixes shown.
    const std::string system = ReadFile(dir.File("bin/save00.dat"));
    ASSERT_GT(system.size(), 2182u);
    EXPECT_EQ(static_cast<int32_t>(ReadLe32(Bytes(system, 0))), 2);
    EXPECT_EQ(std::string(system.c_str() + 4), "Quendal");
    EXPECT_EQ(std::string(system.c_str() + 68), "Ferrin");
    EXPECT_EQ(static_cast<uint8_t>(system[132]) & 0xF0, 0xF0) << "the first four pages read";
    EXPECT_EQ(system[132 + 2047] & 1, 1) << "the game completed";
    size_t at = 2180;
    EXPECT_EQ(NameList(system, at), (std::vector<std::string>{"AJ01"}));
    const std::vector<std::string> prefixes = NameList(system, at);
    ASSERT_GE(prefixes.size(), 2u);
    EXPECT_EQ(prefixes[0], "A02");
    EXPECT_EQ(prefixes[1], "A01");
    EXPECT_EQ(at, system.size());

    // The settings, written back whole with the music volume chosen.
    const std::string ini = Ini();
    EXPECT_EQ(ini.rfind("[ORVELLA]\r\n", 0), 0u) << ini;
    EXPECT_NE(ini.find("\r\nBgmVolume=80\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nMainVolume=50\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nMessageWait=3\r\n"), std::string::npos) << "the slowest typing, chosen last" << ini;
    EXPECT_NE(ini.find("\r\nMessageSkip="), std::string::npos) << ini;
}

// The game's benchmark plays the passes one after the other in one process:
// the confirmed exit that ends one must not end the next at its first frame.
TEST_F(ReplayRunTest, TheConfirmedExitOfOneRunLeavesTheNextRunInTheProcessAlone) {
    const std::string input = kStartGame + "700 menu 40000\n700 answer yes\n";
    for (int run = 0; run < 2; ++run) {
        const std::string out = dir.File("out" + std::to_string(run));
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        ReplayOptions options;
        options.programDir = dir.File("bin") + "/";
        options.outDir = out;
        options.inputName = "exit.txt";
        std::string error;
        ASSERT_TRUE(ParseReplayInput(input, options.events, error)) << error;
        EXPECT_EQ(RunReplay(options), 0) << run;
        const std::string boxes = ReadFile(out + "/boxes.log");
        EXPECT_NE(boxes.find("frame: 700\n"), std::string::npos) << run << ": the exit asked at frame 700\n" << boxes;
        EXPECT_NE(boxes.find("answer: yes\n"), std::string::npos) << run << boxes;
    }
}

}  // namespace
