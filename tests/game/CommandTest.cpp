/*
 * Runs short scripts through the game's commands and checks what they leave: scene entries,
 * transition bits, sounds started and stopped, seen picture prefixes, scene flags and error
 * reports. The fixture first sets up a picture and a sound archive for the commands to find their
 * names in; a test then compiles a script into a host and runs it, or executes single states by
 * hand. Probes take the place of the message command, to record the state at that point or to pass
 * over it. Scene entries and seen prefixes live outside the host, so a new host alone does not
 * clear them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GameWorld.h"
#include "draw/display/LayerObject.h"
#include "draw/surface/DibSurface.h"
#include "main/state/DataSources.h"
#include "main/state/GameSettings.h"
#include "script/GameCommandSeams.h"
#include "script/GameScreen.h"
#include "script/GuiScriptState.h"
#include "script/SceneEntry.h"
#include "script/SoundsByName.h"
#include "tools/soundgen/SoundGen.h"

using namespace game_test;

namespace {

using Lines = std::vector<std::string>;

FlatPicture Solid(uint32_t argb, int32_t w, int32_t h) {
    FlatPicture p;
    p.width = w;
    p.height = h;
    p.color = argb;
    return p;
}

// Gives the kind as a number and then the name, if there is one: "2 ABC0000", or plain "0" for an
// entry never set. An entry that was switched off keeps its name and reads "0 THEME".
std::string Entry(const SceneEntry& e) {
    return std::to_string(e.kind) + (e.Name().empty() ? "" : " " + std::string(e.Name()));
}

class CommandTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The names have seven characters because the picture commands refuse other lengths, apart
        // from words such as WHITE and BLACK.
        UseScriptArchive({
            {"ABC0000.png", PngOf(Solid(0xFFFF0000, 4, 4))},
            {"XYZ0000.png", PngOf(Solid(0xFF0000FF, 4, 4))},
            {"A000100.png", PngOf(Solid(0xFF00FF00, 2, 2))},
        });
        // One sound serves all three files, since the tests tell them apart by path. The folder
        // follows from the command: .WAV looks in bgm, .VOI in voice, and the .S1 and .S2 commands
        // in se.
        const std::string ogg = soundgen::MakeOggVorbis(2, 22050, 2205);
        UseSoundArchive({{"bgm/THEME.ogg", ogg}, {"voice/V001.ogg", ogg}, {"se/DOOR.ogg", ogg}});
    }
};

// What the commands before the script's last message leave, seen at that message.
struct Seen {
    // Declaring the constructor below removes the implicit default one, which the test needs for
    // the record its probe fills.
    Seen() = default;
    Seen(std::string d, std::string c, std::string b, std::string s1, std::string s2, int32_t t, Lines l = {},
         std::vector<std::string> p = {}, std::vector<std::string> f = {})
        : display(std::move(d)),
          chl(std::move(c)),
          bgm(std::move(b)),
          se1(std::move(s1)),
          se2(std::move(s2)),
          bits(t),
          sounds(std::move(l)),
          prefixes(std::move(p)),
          flags(std::move(f)) {}

    std::string display, chl, bgm, se1, se2;
    int32_t bits = 0;
    Lines sounds;
    std::vector<std::string> prefixes;
    std::vector<std::string> flags;
};

TEST_F(CommandTest, EachCommandKeepsTheSceneEntriesBitsAndSounds) {
    struct Case {
        const char8_t* script;
        Seen expected;
    };
    // .GRP switches the .CHL entry off but leaves its name, and adds the first three letters of
    // its picture to the prefixes, once each. .VOI plays here only because .DOF stands between it
    // and the message. .S2M with nothing playing gives no "stop" line.
    const Case cases[] = {
        {u8".GRP ABC0000\nあ\n", {"2 ABC0000", "0", "0", "0", "0", FillPending | BackgroundChanged, {}, {"ABC"}}},
        {u8".GRP ABC0000\n.GRP ABC0000\n.GRP XYZ0000\nあ\n",
         {"2 XYZ0000", "0", "0", "0", "0", FillPending | BackgroundChanged, {}, {"ABC", "XYZ"}}},
        {u8".CHL A000100\n.GRP ABC0000\nあ\n",
         {"2 ABC0000", "0 A000100", "0", "0", "0", FillPending | BackgroundChanged, {}, {"ABC"}}},
        {u8".CHR A000100\nあ\n", {"3 A000100", "0", "0", "0", "0", FillPending | BackgroundChanged}},
        {u8".CHL A000100\nあ\n", {"0", "1 A000100", "0", "0", "0", FillPending | BackgroundChanged}},
        {u8".CHL A000100\n.CHR A000100\nあ\n",
         {"3 A000100", "0 A000100", "0", "0", "0", FillPending | BackgroundChanged}},
        {u8".WAV THEME\nあ\n", {"0", "0", "1 THEME", "0", "0", FillPending, {"start 0 bgm/THEME.ogg loop -1008"}}},
        {u8".WAV THEME\n.WAV 00\nあ\n",
         {"0", "0", "0 THEME", "0", "0", FillPending, {"start 0 bgm/THEME.ogg loop -1008", "stop 0"}}},
        {u8".VOI V001\n.DOF\nあ\n", {"0", "0", "0", "0", "0", FillPending, {"start 3 voice/V001.ogg once 0"}}},
        {u8".VOI V001\n.VOI 00\n.DOF\nあ\n",
         {"0", "0", "0", "0", "0", FillPending, {"start 3 voice/V001.ogg once 0", "stop 3"}}},
        {u8"@V001\nあ\n", {"0", "0", "0", "0", "0", FillPending, {}}},
        {u8".S1A DOOR\nあ\n", {"0", "0", "0", "1 DOOR", "0", FillPending, {"start 1 se/DOOR.ogg once -1008"}}},
        {u8".S1B DOOR\nあ\n", {"0", "0", "0", "2 DOOR", "0", FillPending, {"start 1 se/DOOR.ogg loop -1008"}}},
        {u8".S1B DOOR\n.S1M\nあ\n",
         {"0", "0", "0", "0 DOOR", "0", FillPending, {"start 1 se/DOOR.ogg loop -1008", "stop 1"}}},
        {u8".S2A DOOR\nあ\n", {"0", "0", "0", "0", "1 DOOR", FillPending, {"start 2 se/DOOR.ogg once -1008"}}},
        {u8".S2B DOOR\nあ\n", {"0", "0", "0", "0", "2 DOOR", FillPending, {"start 2 se/DOOR.ogg loop -1008"}}},
        {u8".S2B DOOR\n.S2M\nあ\n",
         {"0", "0", "0", "0", "0 DOOR", FillPending, {"start 2 se/DOOR.ogg loop -1008", "stop 2"}}},
        {u8".S2M\nあ\n", {"0", "0", "0", "0", "0", FillPending, {}}},
        {u8".SFS ROUTE_A\n.SFS OPENING\n.SFS ROUTE_A\nあ\n",
         {"0", "0", "0", "0", "0", FillPending, {}, {}, {"opening", "ROUTE_A"}}},
    };
    for (const Case& c : cases) {
        const std::string what(reinterpret_cast<const char*>(c.script));
        for (SceneEntry* e : {&SceneDisplay, &SceneChl, &SceneBgm, &SceneSe1, &SceneSe2}) *e = SceneEntry{};
        *SeenCgPrefixes = {};
        // Flags belong to the host, so they are set after it is replaced. The "opening" put in
        // here must match the later .SFS OPENING and keep its own spelling.
        host = MakeHost();
        host->sceneFlags = {"opening"};
        Compile(c.script);
        heard.clear();
        Seen seen;
        // The state is copied while the message executes, before the rest of the run can change
        // it. The lambda refers to this round's record, so it has to be installed anew for each
        // case.
        probes[ScriptCommand::MESSAGE] = [&](GuiScriptState& node) {
            seen = Seen(Entry(SceneDisplay), Entry(SceneChl), Entry(SceneBgm), Entry(SceneSe1), Entry(SceneSe2),
                        TransitionBits, SoundLines(), *SeenCgPrefixes, host->sceneFlags);
            return node.Next();
        };
        EXPECT_EQ(Run(), 0) << what;
        EXPECT_EQ(seen.display, c.expected.display) << what;
        EXPECT_EQ(seen.chl, c.expected.chl) << what;
        EXPECT_EQ(seen.bgm, c.expected.bgm) << what;
        EXPECT_EQ(seen.se1, c.expected.se1) << what;
        EXPECT_EQ(seen.se2, c.expected.se2) << what;
        EXPECT_EQ(seen.bits, c.expected.bits) << what;
        EXPECT_EQ(seen.sounds, c.expected.sounds) << what;
        EXPECT_EQ(seen.prefixes, c.expected.prefixes) << what;
        // Each host starts with "opening", so an empty expected list means that the case does not
        // check flags, not that there are none.
        if (!c.expected.flags.empty()) {
            EXPECT_EQ(seen.flags, c.expected.flags) << what;
        }
    }
}

// "ABC" from the picture's name matches the stored "abc", which stays as it was written.
TEST_F(CommandTest, APrefixSeenInAnyCaseIsNotAddedAgain) {
    *SeenCgPrefixes = {"abc"};
    Compile(u8".GRP ABC0000\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(*SeenCgPrefixes, std::vector<std::string>{"abc"});
}

TEST_F(CommandTest, AVoiceBesideAMessageIsLeftToTheMessage) {
    // With the message passed over, a sound heard here could only come from the voice command
    // itself. The scripts put the voice before the message, after it, and on both sides.
    probes[ScriptCommand::MESSAGE] = PassOver;
    for (const char8_t* script : {u8"@V001\nあ\n", u8"あ\n@V001\n", u8".VOI V001\nあ\n.VOI V001\n"}) {
        host = MakeHost();
        Compile(script);
        heard.clear();
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(SoundLines(), Lines{}) << reinterpret_cast<const char*>(script);
    }
}

TEST_F(CommandTest, BadCodesAndLongNamesAreScriptErrorsAtTheirLine) {
    const std::string name30(30, 'N');
    const std::string name31(31, 'N');
    struct Case {
        std::string script;
        std::string error;  // empty: runs
        int line;
    };
    // The expected line is one more than the command's place in the string: a command on the first
    // line is reported at 2. Names of 30 characters pass and 31 fail. No archive file has the
    // 30-character name, so a missing sound is not a script error.
    const Case cases[] = {
        {"\n.GRP ABC\n", "画像名は７文字で指定してください。[ABC]", 3},
        {".GRP ABC00000\n", "画像名は７文字で指定してください。[ABC00000]", 2},
        {".CHR A0101\n", "画像名は７文字で指定してください。[A0101]", 2},
        {".CHL A01010101\n", "画像名は７文字で指定してください。[A01010101]", 2},
        {".WAV " + name31 + "\n", "名前が長すぎます。[" + name31 + "]", 2},
        {".S1A " + name31 + "\n", "名前が長すぎます。[" + name31 + "]", 2},
        {".S2B " + name31 + "\n", "名前が長すぎます。[" + name31 + "]", 2},
        {".WAV " + name30 + "\n.S1B " + name30 + "\n", "", 0},
        {".GRP WHITE\n.GRP BLACK\n", "", 0},
    };
    Settings.DisplaySpeed = 1;
    for (const Case& c : cases) {
        host = MakeHost();
        host->Compile(c.script, "test.txt");
        debug.lines.clear();
        if (c.error.empty()) {
            EXPECT_EQ(Run(), 0) << c.script;
            continue;
        }
        EXPECT_EQ(RunFailure(), c.error) << c.script;
        // RunFailure gives the bare message; the file name and line are found only in the debug
        // output, which may hold other text around them.
        const std::string report = "test.txt(" + std::to_string(c.line) + "): Runtime Error: " + c.error + "\n";
        EXPECT_NE(debug.All().find(report), std::string::npos) << debug.All();
    }
    // The last case touches no sound, so these entries still hold what the case before it left:
    // both names whole, with all 30 characters.
    EXPECT_EQ(SceneBgm.Name(), name30);
    EXPECT_EQ(SceneSe1.Name(), name30);
}

TEST_F(CommandTest, TypesTheGameDoesNotHandleGoToTheEngine) {
    Compile(u8".JMP THERE\n.DOF\n\n.LAB THERE\n.PST N = 1\n");
    ScriptState* jmp = host->First();
    ASSERT_EQ(jmp->type, ScriptCommand::JMP);
    // The qualified call skips the virtual override and gives the engine's own answer, which the
    // normal call must then match. The jump lands on the PAGE state that the blank line starts,
    // not on the label itself.
    ScriptState* viaEngine = jmp->ScriptState::Execute();
    EXPECT_EQ(jmp->Execute(), viaEngine);
    EXPECT_EQ(viaEngine->type, ScriptCommand::PAGE);
    ScriptState* dof = jmp->Next();
    EXPECT_EQ(dof->Execute(), dof->Next());
}

TEST_F(CommandTest, NoCommandIsPassedOverAsNotBuilt) {
    Compile(u8".TOF\n.SED\n.TOF\n.WAV THEME\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(debug.All().find("not built"), std::string::npos) << debug.All();
    // A run that stopped early would also print no "not built". The .WAV comes last, so its entry
    // being on proves that the commands before it were run.
    EXPECT_EQ(SceneBgm.kind, SceneOn) << "the run went on to the end";
}

}  // namespace
