/*
 * Runs small message scripts through the game's commands in a headless world and checks what the
 * player would see, hear and find in the history. A test compiles a script into a host and runs it
 * frame by frame. It then reads the frame count, the recorded sounds, the history entries and the
 * global message settings. Typing time is measured as the difference between two runs, so the
 * fixed cost of a run drops out. The history, the recorded sounds and the host's script carry over
 * between runs within a test, so tests that run several scripts renew the ones they check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ReaderWorld.h"
#include "draw/text/TextLayer.h"
#include "foundation/ScriptException.h"
#include "main/state/GameSettings.h"
#include "script/GameMessageWindow.h"
#include "script/GameScreen.h"
#include "script/GuiScriptState.h"
#include "script/HistoryList.h"
#include "script/MessageCommands.h"
#include "script/MessageSpeed.h"
#include "script/SystemData.h"
#include "support/TestText.h"

using namespace game_test;

namespace {

using Lines = std::vector<std::string>;

std::string Cp932(std::u8string_view utf8) {
    return testing_support::Sjis(utf8);
}

// A DOF node turns skip mode on, so the messages after it show at once.
ScriptState* StartSkipping(GuiScriptState& node) {
    // Set from inside the run, when the script reaches the node, so text placed before that node
    // is still typed at the normal speed.
    SkipState = SkipByButton;
    return node.Next();
}

class MessageTest : public ReaderTest {
protected:
    // Runs a script whose page breaks pass over; returns the frames the run took.
    int RunWithoutWaits(std::u8string_view script) {
        // The host holds a reference to `probes`, so an entry added after MakeHost still applies,
        // provided it is there before the script runs.
        probes[ScriptCommand::PAGE] = PassOver;
        Compile(script);
        const int before = frames;
        EXPECT_EQ(Run(), 0);
        return frames - before;
    }
};

TEST_F(MessageTest, AVoiceBesideAMessageIsHeardOnceWithItAndKeptInTheHistory) {
    struct Case {
        const char8_t* script;
        Lines sounds;
        Lines history;
    };
    const std::string v1 = "start 3 voice/V001.ogg once 0";
    const std::string v2 = "start 3 voice/V002.ogg once 0";
    const std::string stop = "stop 3";  // a voice replaced, or stopped by "00" or by the end of the run
    // A voice goes with the message next to it. Between two messages it belongs to the later one,
    // so the fourth case leaves あ without a voice. A .DOF in between breaks the pair: the voice is
    // still heard, but the history entry does not name it.
    const Case cases[] = {
        {u8".VOI V001\nあ\n", {v1, stop}, {Cp932(u8"あ/V001")}},
        {u8"@V001\nあ\n", {v1, stop}, {Cp932(u8"あ/V001")}},
        {u8"あ\n.VOI V001\n", {v1, stop}, {Cp932(u8"あ/V001")}},
        {u8"あ\n.VOI V001\nい\n", {v1, stop}, {Cp932(u8"あ"), Cp932(u8"い/V001")}},
        {u8".VOI V001\nあ\n.VOI V002\nい\n", {v1, stop, v2, stop}, {Cp932(u8"あ/V001"), Cp932(u8"い/V002")}},
        {u8".VOI V001\nあ\n.VOI V002\n.DOF\n", {v1, stop, v2, stop}, {Cp932(u8"あ/V001")}},
        {u8".VOI V001\nあ\n.VOI 00\nい\n", {v1, stop}, {Cp932(u8"あ/V001"), Cp932(u8"い")}},
        {u8".VOI V001\n.DOF\nあ\n", {v1, stop}, {Cp932(u8"あ")}},
    };
    for (const Case& c : cases) {
        const std::string what(reinterpret_cast<const char*>(c.script));
        // Compile writes into the current host, so each case needs a new one; the history and the
        // heard sounds would otherwise pile up from case to case.
        host = MakeHost();
        HistoryList->clear();
        heard.clear();
        RunWithoutWaits(c.script);
        EXPECT_EQ(SoundLines(), c.sounds) << what;
        EXPECT_EQ(History(), c.history) << what;
    }
}

TEST_F(MessageTest, AVoiceBetweenTwoMessagesStartsWithTheSecond) {
    probes[ScriptCommand::PAGE] = PassOver;
    Compile(u8"あいうえおかきくけこ\n.VOI V001\nさ\n");
    int typingFirst = 0;  // the last frame of the first message's typing
    alsoOnFrame = [&](int f) {
        // A message enters the history while it is still being typed, so one entry with
        // MessageShown at zero means the first message is in progress.
        if (HistoryList->size() == 1 && !MessageShown) typingFirst = f;
    };
    EXPECT_EQ(Run(), 0);
    const Lines sounds = SoundLines();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "start 3 voice/V001.ogg once 0");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), sounds.front()), 1);
    // Also proves that the hook saw the typing: had typingFirst stayed 0, the next check would
    // pass for any frame.
    EXPECT_GE(typingFirst, 10);
    EXPECT_GE(heard[0].frame, typingFirst) << "after the first message was typed";
}

TEST_F(MessageTest, TheHistoryKeepsTheNewestSixtyMessages) {
    // The .DOF before each message keeps it separate from the one before and, through the probe,
    // turns skip mode on, so 61 messages need no typing time.
    std::u8string script;
    for (int i = 1; i <= 61; ++i) {
        const std::string n = std::to_string(i);
        script += u8".DOF\n第" + std::u8string(n.begin(), n.end()) + u8"\n";
    }
    probes[ScriptCommand::DOF] = StartSkipping;
    RunWithoutWaits(script);
    const Lines history = History();
    ASSERT_EQ(history.size(), kHistoryLimit);
    EXPECT_EQ(history.front(), Cp932(u8"第2"));
    EXPECT_EQ(history.back(), Cp932(u8"第61"));
}

TEST_F(MessageTest, TheHerosNamesAreExpandedAndTheTextStopsShortOfTheBuffer) {
    const std::string a1022(1022, 'a');
    const std::string a1020(1020, 'a');
    const std::string lead = Cp932(u8"あ").substr(0, 1);
    struct Case {
        std::string family;
        std::string text;
        std::string expanded;
    };
    // The result holds at most 1023 bytes and never ends in half a character. After 1022 bytes the
    // two-byte あ would need 1024, so it is dropped whole. After 1020 bytes three are left: "Que"
    // fits, but of the four-byte 山田 only 山 does.
    const Case cases[] = {
        {"Quendal", Cp932(u8"#1さん、#2さん"), Cp932(u8"Quendalさん、Ferrinさん")},
        {"Quendal", "#3 ## #", "#3 ## #"},
        {"Quendal", "\x81#1", "\x81#1"},  // a trail byte is never a '#'
        {"", "#1", ""},
        {"#2", "#1", "#2"},  // a name is put in as it is
        {"Quendal", std::string(1100, 'a'), std::string(1023, 'a')},
        {"Quendal", a1022 + Cp932(u8"あ"), a1022},
        {"Quendal", a1020 + "#1", a1020 + "Que"},
        {Cp932(u8"山田"), a1020 + "#1", a1020 + Cp932(u8"山")},
        {"Quendal", "ab" + lead, "ab"},
    };
    for (const Case& c : cases) {
        // The copy below brings no terminator, so clearing the whole field ends the name and
        // removes the tail of a longer one from the case before.
        std::memset(SystemData.HeroFamilyName, 0, sizeof SystemData.HeroFamilyName);
        std::memcpy(SystemData.HeroFamilyName, c.family.data(), c.family.size());
        EXPECT_EQ(ExpandMessageText(c.text.c_str()), c.expanded) << c.text.substr(0, 40);
    }
}

TEST_F(MessageTest, AMessageLongerWithItsNamesIsTypedAsFarAsItFits) {
    // 602 bytes in the script, 2102 with the names put in.
    std::u8string script = u8".DOF\nあ";
    for (int i = 0; i < 300; ++i) script += u8"#1";
    script += u8"\n";
    probes[ScriptCommand::DOF] = StartSkipping;
    RunWithoutWaits(script);
    ASSERT_EQ(HistoryList->size(), 1u);
    std::string expected = Cp932(u8"あ");
    while (expected.size() + 7 <= 1023) expected += "Quendal";
    // The loop stops at 2 + 145 * 7 = 1017 bytes, since one more name would make 1024. The last
    // six bytes are "Quenda".
    expected += std::string("Quendal").substr(0, 1023 - expected.size());
    EXPECT_EQ(HistoryList->back().text, expected);
}

// The frames a message of ten characters takes to type, beyond those of an
// empty run, for each typing speed of the menu.
TEST_F(MessageTest, TheTypingSpeedIsTheWindowsDelayTimesThePercent) {
    struct Case {
        int32_t percent;
        int framesPerCharacter;  // of 16 ms
    };
    // Waits take whole frames, so the cost does not follow the percentage exactly: 50 and 100 both
    // take one frame a character, and 400 takes three.
    const Case cases[] = {{0, 0}, {50, 1}, {100, 1}, {200, 2}, {400, 3}};
    host = MakeHost();
    const int empty = RunWithoutWaits(u8".DOF\n");
    for (const Case& c : cases) {
        host = MakeHost();
        MessageWaitPercent = c.percent;
        const int used = RunWithoutWaits(u8"あいうえおかきくけこ\n");
        // The extra 1 is the frame that shows the cleared window. At 200 % the message costs 1 +
        // 10 * 2 = 21 frames more than the empty run.
        EXPECT_EQ(used - empty, 1 + 10 * c.framesPerCharacter) << c.percent << " %";
    }
    // The percentage is a global that outlives the fixture, so it is put back for later tests.
    MessageWaitPercent = kDefaultMessageWaitPercent;
}

TEST_F(MessageTest, SkipModeShowsTheWholeMessageAtOnceWithoutItsVoice) {
    host = MakeHost();
    const int empty = RunWithoutWaits(u8".DOF\n");
    host = MakeHost();
    heard.clear();
    probes[ScriptCommand::DOF] = StartSkipping;
    const int used = RunWithoutWaits(u8".DOF\n.VOI V001\nあいうえおかきくけこ\n");
    EXPECT_EQ(used - empty, 1) << "only the frame that shows the cleared window";
    EXPECT_EQ(SoundLines(), Lines{});
    // The entry keeps the voice although it was not played, so it can still be replayed from the
    // history.
    EXPECT_EQ(History(), Lines{Cp932(u8"あいうえおかきくけこ/V001")});
    EXPECT_EQ(MessageShown, 1);
}

TEST_F(MessageTest, AFontChosenWhileTypingTypesTheMessageAgainInIt) {
    host = MakeHost();
    const int plain = RunWithoutWaits(u8"あいうえおかきくけこ\n");
    host = MakeHost();
    HistoryList->clear();
    const int start = frames;
    alsoOnFrame = [&](int f) {
        if (f == start + 6) {
            std::strcpy(Settings.FontName, "NEWFACE");
            // Sets only its own bit, leaving other pending changes alone; the run is expected to
            // clear it once the font is applied.
            SettingsChanged |= SettingsChangedFontName;
        }
    };
    ASSERT_FALSE(fonts.opened.empty());
    const int32_t height = fonts.opened.back().second;
    // Emptied so that the last font opened can only come from the second run.
    fonts.opened.clear();
    const int used = RunWithoutWaits(u8"あいうえおかきくけこ\n");
    EXPECT_EQ(SettingsChanged & SettingsChangedFontName, 0);
    ASSERT_FALSE(fonts.opened.empty());
    EXPECT_EQ(fonts.opened.back(), std::make_pair(std::string("NEWFACE"), height)) << "at the same size";
    // Five characters had been typed when the font changed.
    EXPECT_EQ(used, plain + 5);
    EXPECT_EQ(HistoryList->size(), 1u) << "one message, typed twice";
}

TEST_F(MessageTest, ARequestWhileTypingLeavesWithTheMessageShown) {
    Compile(u8"あいうえおかきくけこ\n\nさ\n");
    // The fifth frame falls while the ten characters are still being typed. The history
    // nevertheless holds the whole first message, and さ is never reached.
    requests[frames + 5] = LoadPendingSlot;
    SetPendingLoadSlot(3);
    EXPECT_EQ(Run(), 5);
    EXPECT_EQ(History(), Lines{Cp932(u8"あいうえおかきくけこ")});
}

TEST_F(MessageTest, TheMessageSpeedTablesBothWays) {
    SetMessageSpeedHandlers(GameMessageSpeedHandlers());
    const int32_t waits[] = {0, 50, 200, 400};
    for (int i = 0; i < 4; ++i) {
        SetMessageWait(i);
        EXPECT_EQ(MessageWaitPercent, waits[i]) << i;
        EXPECT_EQ(GetMessageWait(), i) << i;
    }
    const int32_t skips[] = {0, 1, 100, 600, 1000};
    for (int i = 0; i < 5; ++i) {
        SetMessageSkip(i);
        EXPECT_EQ(MessageSkipValue, skips[i]) << i;
        EXPECT_EQ(GetMessageSkip(), i) << i;
    }
    // Indices out of the tables are taken as the nearest end.
    const std::pair<int, int32_t> waitClamps[] = {{-1, 0}, {4, 400}, {99, 400}};
    for (auto [index, value] : waitClamps) {
        SetMessageWait(index);
        EXPECT_EQ(MessageWaitPercent, value) << index;
    }
    const std::pair<int, int32_t> skipClamps[] = {{-5, 0}, {5, 1000}};
    for (auto [index, value] : skipClamps) {
        SetMessageSkip(index);
        EXPECT_EQ(MessageSkipValue, value) << index;
    }
    // A value no index gives reads as the normal speed.
    MessageWaitPercent = kDefaultMessageWaitPercent;
    // The default percentage is not in the table, so this reads the fallback index and not a
    // matching entry.
    EXPECT_EQ(GetMessageWait(), 2);
    MessageSkipValue = 7;
    EXPECT_EQ(GetMessageSkip(), 3);
    SetMessageSpeedHandlers({});
    // Only the skip value needs restoring, as the wait percentage was already set to its default
    // above.
    MessageSkipValue = kDefaultMessageSkipValue;
}

}  // namespace
