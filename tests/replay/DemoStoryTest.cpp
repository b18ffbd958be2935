// The demo's story played through the replay tool: the routes chosen over the
// four turns decide the layouts the route screen offers and which of the three
// endings the branch table picks; a game read to its end offers to skip the
// prologue.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ReplayFixture.h"
#include "tools/demogen/DemoData.h"

using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

using namespace replay_test;

constexpr uint32_t Rgb(uint32_t argb) {
    return argb & 0xFFFFFF;
}

// Either look of a route option's picture.
bool IsOption(uint32_t pixel, std::string_view option) {
    const std::string name = "select/SEL_" + std::string(option);
    return pixel == Rgb(demo::FindPicture(name + "_0")->regions[0].color) ||
           pixel == Rgb(demo::FindPicture(name + "_1")->regions[0].color);
}

// The layout a snap of the route screen shows, read where the left pair and
// the right pair stand; "" when the options are not on screen.
std::string Layout(const Snap& s) {
    if (s.Pixel(5, 100) != Rgb(demo::ColorOf("select/selbg", "background"))) return "";
    const uint32_t left = s.Pixel(100, 300), right = s.Pixel(700, 300);
    const std::string pair1 = IsOption(left, "AB") ? "AB" : IsOption(left, "A") ? "A B" : "?";
    const std::string pair2 = IsOption(right, "CD") ? "CD" : IsOption(right, "D") ? "C D" : "?";
    return pair1 + " " + pair2;
}

// The route screen's four turns come at about 1970, 2330, 2690 and 3050 frames
// when every page is clicked on at once; a turn's choice is clicked between
// these switches.
constexpr int kTurnSwitches[] = {2150, 2510, 2870};
constexpr int kClicksFrom = kScenarioStart + 200, kClicksTo = 3900;
constexpr int kRouteSnapsFrom = 1800, kEndingSnapsFrom = 3300, kEndingSnapsTo = 4100;
// The options stand for 20 to 40 frames until the click at y 300; once the
// clicks have stopped, each ending picture stays for five seconds.
constexpr int kRouteSnapStep = 15, kEndingSnapStep = 50;

// A new game; the reader clicks every 20 frames, in turn on the first line of a
// selection and at y 300 of the route screen, at the x of the turn's route.
std::string Play(const int (&routeX)[4], bool snaps = true) {
    std::vector<std::tuple<int, int, std::string>> events;  // frame, order, line
    auto add = [&events](int frame, const std::string& line) {
        events.emplace_back(frame, static_cast<int>(events.size()), std::to_string(frame) + " " + line + "\n");
    };
    for (int f = kClicksFrom, n = 0; f <= kClicksTo; f += 20, ++n) {
        const int turn = static_cast<int>(std::upper_bound(std::begin(kTurnSwitches), std::end(kTurnSwitches), f) -
                                          std::begin(kTurnSwitches));
        const std::string at = n % 2 == 0 ? "300 170" : std::to_string(routeX[turn]) + " 300";
        add(f, "press " + at + " left");
        add(f + 1, "release " + at + " left");
    }
    for (int f = kRouteSnapsFrom; snaps && f < kEndingSnapsFrom; f += kRouteSnapStep)
        add(f, "snap r" + std::to_string(f));
    for (int f = kEndingSnapsFrom; snaps && f <= kEndingSnapsTo; f += kEndingSnapStep)
        add(f, "snap e" + std::to_string(f));
    add(5000, "key F12 down");
    std::sort(events.begin(), events.end());
    std::string input = kStartGame;
    for (const auto& e : events) input += std::get<2>(e);
    return input;
}

}  // namespace

TEST_F(ReplayRunTest, TheRoutesChosenShapeTheRouteScreenAndChooseTheEnding) {
    constexpr int A = 100, C = 500, D = 680;  // x of A or AB, of C or CD's left, of D or CD's right
    struct Case {
        const char* what;
        int routeX[4];
        std::vector<std::string> layouts;
        bool pictures;  // the ending picture show
    };
    const Case cases[] = {
        {"A, then the joined AB: both routes walked, the ending with its pictures",
         {A, A, A, A},
         {"A B C D", "AB C D", "AB C D", "AB C D"},
         true},
        {"C, A, the joined CD (which parts again), D: every layout, the town's ending with its pictures",
         {C, A, C, D},
         {"A B C D", "A B CD", "AB CD", "AB C D"},
         true},
        {"C and the joined CD twice: the plain ending, without pictures",
         {C, C, C, C},
         {"A B C D", "A B CD", "A B C D", "A B CD"},
         false},
    };
    std::vector<uint32_t> endingPictures;
    for (int k = 1; k <= 8; ++k) endingPictures.push_back(Rgb(demo::ColorOf("ed0" + std::to_string(k), "picture")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new player each time: a completed game would ask about the prologue.
        std::filesystem::remove_all(dir.File("bin/save"));
        std::filesystem::remove(dir.File("bin/save00.dat"));
        const ToolRun r = Replay(Play(c.routeX), "--frames 6000");
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_NE(Log("debug.log").find("Reset Start\n"), std::string::npos) << "the title came back";
        std::vector<std::string> layouts;
        bool onScreen = false;
        for (int f = kRouteSnapsFrom; f < kEndingSnapsFrom; f += kRouteSnapStep) {
            const Snap s(dir.File("out/r" + std::to_string(f) + ".png"));
            ASSERT_TRUE(s.Ok()) << f;
            const std::string layout = Layout(s);
            if (!layout.empty() && !onScreen) layouts.push_back(layout);
            onScreen = !layout.empty();
        }
        EXPECT_EQ(layouts, c.layouts);
        bool pictures = false;
        for (int f = kEndingSnapsFrom; f <= kEndingSnapsTo && !pictures; f += kEndingSnapStep) {
            const Snap s(dir.File("out/e" + std::to_string(f) + ".png"));
            ASSERT_TRUE(s.Ok()) << f;
            pictures = std::count(endingPictures.begin(), endingPictures.end(), s.Pixel(400, 300)) > 0;
        }
        EXPECT_EQ(pictures, c.pictures);
    }
}

// Once the story has been read to its end, the title's start asks whether to
// skip the prologue: yes starts after it, with its music, no from the start.
TEST_F(ReplayRunTest, AGameReadToItsEndOffersToSkipThePrologue) {
    constexpr int A = 100;
    const ToolRun first = Replay(Play({A, A, A, A}, false), "--frames 6000");
    ASSERT_EQ(first.code, 0) << first.output;
    const std::string completed = ReadFile(dir.File("bin/save00.dat"));
    struct Case {
        const char* answer;
        const char* at;  // the option's place in the question box
        const char* music;
        const char* notPlayed;
    };
    const Case cases[] = {
        {"yes", "336 210", "bgm/BGM03.ogg", "bgm/BGM02.ogg"},
        {"no", "448 210", "bgm/BGM02.ogg", "bgm/BGM03.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        WriteFile(dir.File("bin/save00.dat"), completed);
        const std::string at = c.at;
        const ToolRun r = Replay(kStartGame + "520 move " + at + "\n530 press " + at + " left\n531 release " + at +
                                     " left\n900 key F12 down\n",
                                 "--frames 1000");
        ASSERT_EQ(r.code, 0) << r.output;
        const std::string sound = Log("sound.log");
        EXPECT_NE(sound.find("start " + std::string(c.music)), std::string::npos) << sound;
        EXPECT_EQ(sound.find("start " + std::string(c.notPlayed)), std::string::npos) << sound;
    }
}
