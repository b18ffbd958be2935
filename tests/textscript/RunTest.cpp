/*
 * Runs compiled scripts without a display and compares the nodes executed, the variables, the
 * frames spent and the errors raised. A test loads a text, starts Run at -1 for the beginning or
 * at a page number to resume, and reads the group's trace afterwards. Requests such as stepping
 * back reach Run as a ScriptException thrown out of a frame step, which it answers with a result
 * or a restart. Variables, their snapshot, the held input and the replay mode are global, so the
 * order of clearing, compiling, presetting and running matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "foundation/ACT.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "foundation/ScriptException.h"

using namespace script_test;

namespace {

using Trace = std::vector<std::string>;

// A headless frame step: counts frames and throws a scripted request at
// chosen frames (1 = the first frame).
class FrameSteps {
public:
    // The handler captures this, so the object must stay at its address while the handler is
    // installed.
    FrameSteps()
        : guard_([this] {
              ++frames;
              // The count has already gone up, so key 1 matches the first frame. Entries are not
              // erased, but as the count keeps rising each fires once, and a page restarted by a
              // request is not interrupted by the same request again.
              auto it = requests.find(frames);
              if (it != requests.end()) throw ScriptException{it->second};
          }) {}

    int frames = 0;
    std::map<int, int> requests;

private:
    // Declared last, so that the counter and the map exist before the handler is installed and are
    // destroyed after it.
    ScopedFrameStepHandler guard_;
};

class RunTest : public ScriptTest {
protected:
    void Load(std::string_view text) { Compile(group, text); }
    // DOF nodes wait one frame, as a command that waits would.
    void DofWaitsAFrame() {
        group.onExecute = [](RecordingState& s) {
            if (s.type == ScriptCommand::DOF) FrameStep();
        };
    }
    // Returns a copy of the error that Run throws. If Run comes back normally, the test is marked
    // as failed and an empty record is returned, so the caller's checks still have something to
    // read.
    ExceptionHandle RunFailure(int page) {
        try {
            group.Run(page);
        } catch (const ExceptionHandle& e) {
            return e;
        }
        ADD_FAILURE() << "ran without error";
        return ExceptionHandle();
    }

    RecordingGroup group;
    FrameSteps steps;
};

}  // namespace

TEST_F(RunTest, ScriptOfOneReturnEndsAtOnce) {
    Load("");
    EXPECT_EQ(group.Run(-1), RunEnded);
    // The one node executed is RETURN. It counts here, although the expected traces in the other
    // tests leave out RETURN and page breaks.
    EXPECT_EQ(group.executed.size(), 1u);
    EXPECT_EQ(group.endRuns, 1);
    EXPECT_EQ(steps.frames, 0);
}

// Page n means the node after the n-th break: with two breaks in the text, Run(1) starts at "CHR
// B" and Run(2) at "CHR C".
TEST_F(RunTest, ResumesAfterTheGivenPage) {
    Load(".CHR a\n\n.CHR b\n\n.CHR c\n");
    struct Case {
        int page;
        Trace trace;
    } cases[] = {{-1, {"CHR A", "CHR B", "CHR C"}}, {1, {"CHR B", "CHR C"}}, {2, {"CHR C"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        group.executed.clear();
        EXPECT_EQ(group.Run(c.page), RunEnded);
        EXPECT_EQ(group.Trace(), c.trace);
        EXPECT_EQ(CurrentPage, 2);  // the last page break passed
    }
}

// Breaks are numbered 1 to 4 here, so 0, 5 and 100 name no page, and of the negative values just
// -1 is accepted, as the start. The error's line field carries the page that was asked for instead
// of a script line.
TEST_F(RunTest, ResumingAfterAMissingPageFails) {
    Load("\n.CHR a\n\n.CHR b\n\n.CHR c\n\n.CHR d\n");  // four page breaks
    for (int page : {5, 0, -2, 100}) {
        SCOPED_TRACE(page);
        debug.lines.clear();
        ExceptionHandle e = RunFailure(page);
        EXPECT_STREQ(e.Message, "再開できるページが見つかりません");
        EXPECT_EQ(e.Line, page);
        EXPECT_STREQ(e.Source, "test.txt");
        EXPECT_EQ(debug.All(),
                  "test.txt(" + std::to_string(page) + "): Runtime Error: 再開できるページが見つかりません\n");
    }
    EXPECT_EQ(group.Run(4), RunEnded);
    // The trace was not cleared, so this also shows that the failed runs executed no node.
    EXPECT_EQ(group.Trace(), (Trace{"CHR D"}));
}

// A "CHR NO" in the trace means that the jump was not taken. With a = 3, "PJP a = 4 t" falls
// through to it and then runs into the label in the ordinary way. The name nobody is never set and
// reads as 0, so 1 > 0 jumps. Labels have an empty line before them, because a jump target needs a
// page break there. Of two CLM in a row just the first is executed.
TEST_F(RunTest, JumpsAndConditionalJumps) {
    struct Case {
        const char* name;
        std::string script;
        Trace trace;
    } cases[] = {
        {"JMP over commands", ".JMP l1\n.CHR skipped\n\n.LAB l1\n.CHR a\n", {"JMP L1", "LAB L1", "CHR A"}},
        {"labels ignore case", ".JMP Lx\n.CHR skipped\n\n.LAB lX\n", {"JMP LX", "LAB LX"}},
        {"first of two equal labels wins",
         ".JMP l\n\n.LAB l\n.CHR first\n.RSP e\n.JMP end\n\n.LAB l\n.CHR second\n\n.LAB end\n",
         {"JMP L", "LAB L", "CHR FIRST", "RSP E", "JMP END", "LAB END"}},
        {"PJP = holds", ".PST a = 3\n.PJP a = 3 t\n.CHR no\n\n.LAB t\n", {"PST A 3", "PJP A 3 T", "LAB T"}},
        {"PJP = fails", ".PST a = 3\n.PJP a = 4 t\n.CHR no\n\n.LAB t\n", {"PST A 3", "PJP A 4 T", "CHR NO", "LAB T"}},
        {"PJP < with variables",
         ".PST a = 1\n.PST b = 2\n.PJP a < b t\n.CHR no\n\n.LAB t\n",
         {"PST A 1", "PST B 2", "PJP A B T", "LAB T"}},
        {"PJP > fails on equal",
         ".PST a = 2\n.PJP a > 2 t\n.CHR no\n\n.LAB t\n",
         {"PST A 2", "PJP A 2 T", "CHR NO", "LAB T"}},
        {"PJP > with a missing name as 0", ".PJP 1 > nobody t\n.CHR no\n\n.LAB t\n", {"PJP 1 NOBODY T", "LAB T"}},
        {"CLM runs are passed over", ScriptText(u8".CLM あ\n.CLM い\n.CHR a\n"), {"CLM " + Sjis(u8"あ"), "CHR A"}},
        {"unnamed no-action nodes lead on",
         ".LGR x\n.DON y\n.DGR z\n.RMS \x82\xa0\n",
         {"LGR X", "DON Y", "DGR Z", "RMS \x82\xa0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before Compile, since compiling declares the variables a script uses.
        ScriptVariables.Clear();
        RecordingGroup g;
        Compile(g, c.script);
        EXPECT_EQ(g.Run(-1), RunEnded);
        EXPECT_EQ(g.Trace(), c.trace);
    }
}

TEST_F(RunTest, RandomJumpFollowsTheGeneratorSequence) {
    // The generator gives 41, 18467, 6334 ...: mod 3 that is 2, 2, 1.
    RecordingGroup g;
    // Three RJP in a row are one random jump, and the drawn number modulo 3 picks the target: 2 is
    // c, 1 is b. The counter n ends the loop: passes with n at 1, 2 and 3 draw a number, and at 4
    // the PJP leaves for done. The result holds only if the generator stands at the start of its
    // sequence.
    Compile(g,
            "\n.LAB start\n.PST n + 1\n.PJP n > 3 done\n.RJP a\n.RJP b\n.RJP c\n\n.LAB a\n.JMP start\n\n.LAB b\n"
            ".JMP start\n\n.LAB c\n.JMP start\n\n.LAB done\n");
    ASSERT_EQ(g.Run(-1), RunEnded);
    Trace labels;
    for (const std::string& t : g.Trace())
        if (t.rfind("LAB ", 0) == 0 && t != "LAB START" && t != "LAB DONE") labels.push_back(t);
    EXPECT_EQ(labels, (Trace{"LAB C", "LAB C", "LAB B"}));
}

TEST_F(RunTest, RuntimeErrorsNameTheNodeLine) {
    struct Case {
        const char* name;
        const char* script;
        const char* message;
        int line;
    } cases[] = {
        {"missing label", "\n.JMP nope\n", "ラベルが見つかりません。[NOPE]", 3},
        {"PJP to a missing label", ".PJP 1 = 1 nope\n", "ラベルが見つかりません。[NOPE]", 2},
        {"label right after a command", ".CHR a\n.LAB x\n\n.JMP x\n", "ラベルの直前にページ区切りがありません", 5},
        {"label as the first node", ".LAB x\n\n.JMP x\n", "ラベルの直前にページ区切りがありません", 4},
        {"two RJP", ".RJP a\n.RJP b\n", "RJP: ジャンプ先を３つ指定してください。", 2},
        {"one RJP", "\n\n.RJP a\n", "RJP: ジャンプ先を３つ指定してください。", 4},
        {"four RJP", ".RJP a\n.RJP b\n.RJP c\n.RJP d\n", "RJP: ジャンプ先を３つ指定してください。", 2},
        {"RJP to a missing label", ".RJP a\n.RJP b\n.RJP c\n", "ラベルが見つかりません。[C]", 2},
        {"PST with a name as value", ".DOF\n.PST flag = other\n", "数値を指定してください。", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.lines.clear();
        // Puts the generator back to its first number, 41; 41 mod 3 = 2 picks the third RJP, which
        // is why the missing label is C.
        ResetRandom();
        RecordingGroup g;
        Compile(g, c.script);
        try {
            g.Run(-1);
            ADD_FAILURE() << "no error";
        } catch (const ExceptionHandle& e) {
            EXPECT_STREQ(e.Message, c.message);
            EXPECT_EQ(e.Line, c.line);
            EXPECT_STREQ(e.Source, "test.txt");
            EXPECT_EQ(e.Type, 0);
            EXPECT_EQ(debug.All(), "test.txt(" + std::to_string(c.line) + "): Runtime Error: " + c.message + "\n");
        }
    }
    // The variable of a failing PST has come into being.
    EXPECT_NE(ScriptVariables.Find(ScriptVariable::kNumber, "FLAG"), nullptr);
}

// The message text before the label pushes the total past 1023 bytes, so the closing bracket is
// lost even in the longer debugger text.
TEST_F(RunTest, ErrorTextOfAnOverlongLabelIsBounded) {
    std::string label(1023, 'L');  // the longest word a line can hold
    Load("\n.JMP " + label + "\n");
    ExceptionHandle e = RunFailure(-1);
    // The error's own text holds 1023 bytes, the error record's 255.
    std::string text = ("ラベルが見つかりません。[" + label + "]").substr(0, 1023);
    EXPECT_EQ(std::string(e.Message), text.substr(0, 255));
    EXPECT_EQ(e.Line, 3);
    EXPECT_STREQ(e.Source, "test.txt");
    EXPECT_EQ(debug.All(), "test.txt(3): Runtime Error: " + text + "\n");
}

// "RST a" clears the names that begin with A, in either case, and leaves B, C and X alone. "RSX b"
// is the reverse: names beginning with B keep their values and the others are cleared. Nodes take
// effect in order, so M, assigned after the RSX, is not touched by it.
TEST_F(RunTest, VariableCommands) {
    Load(".PST ab = 5\n.PST Ac = 6\n.PST b = 7\n.PST x = 8\n.RST a\n.PST b + 2147483647\n.PST x - 10\n");
    // Set after compiling and before running, so the RST finds these beside the script's own
    // variables.
    ScriptVariables.SetNumber("c", 9);
    ScriptVariables.SetNumber("az", 4);  // a name in lower case, as a save file may hold it
    ASSERT_EQ(group.Run(-1), RunEnded);
    EXPECT_EQ(Var("AB"), 0);
    EXPECT_EQ(Var("AC"), 0);
    EXPECT_EQ(Var("AZ"), 0);
    // 7 + 2147483647 = 2147483654, which comes out as -2147483642 in 32 bits.
    EXPECT_EQ(Var("B"), static_cast<int32_t>(7u + 2147483647u));  // wraps
    EXPECT_EQ(Var("X"), -2);
    EXPECT_EQ(Var("C"), 9);

    RecordingGroup other;
    Compile(other, ".PST ab = 5\n.PST b = 7\n.PST cc = 8\n.RSX b\n.RSP new\n.PST m = 2147483648\n.PST m - 1\n");
    ScriptVariables.SetNumber("bq", 6);
    ASSERT_EQ(other.Run(-1), RunEnded);
    EXPECT_EQ(Var("AB"), 0);
    EXPECT_EQ(Var("B"), 7);
    EXPECT_EQ(Var("BQ"), 6);
    EXPECT_EQ(Var("CC"), 0);
    EXPECT_EQ(Var("NEW"), 0);
    // 2147483648 is taken as the lowest 32-bit value, and subtracting 1 wraps it round to the
    // highest.
    EXPECT_EQ(Var("M"), INT32_MAX);
}

// In replay both nodes are still executed and traced but have no effect: A keeps 0, and "CHR A"
// runs although 1 = 1 holds.
TEST_F(RunTest, ReplayModeSkipsPstAndPjp) {
    Load(".PST a = 5\n.PJP 1 = 1 t\n.CHR a\n\n.LAB t\n");
    ReplayMode = 1;
    ASSERT_EQ(group.Run(-1), RunEnded);
    EXPECT_EQ(Var("A"), 0);  // declared by the compiler only
    EXPECT_EQ(group.Trace(), (Trace{"PST A 5", "PJP 1 1 T", "CHR A", "LAB T"}));
}

// The page break takes a snapshot with A at 1, and the script then sets A to 2 before the frame
// that carries the request. A snapshot of 2 thus proves that the request took a new one, and 1
// that the page's own was left alone.
TEST_F(RunTest, RequestsMapToResults) {
    struct Case {
        const char* name;
        int kind;
        int result;
        bool snapshot;
    } cases[] = {
        {"return to title", ReturnToTitle, RunReturnToTitle, true},
        {"load", LoadPendingSlot, RunLoadSlot, true},
        {"unknown kind ends the run", 7, RunEnded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptVariables.Clear();
        // An old snapshot would otherwise satisfy the Find below.
        VariableSnapshot.Clear();
        RecordingGroup g;
        Compile(g, ".PST a = 1\n\n.PST a = 2\n.DOF\n.CHR never\n");
        g.onExecute = [](RecordingState& s) {
            if (s.type == ScriptCommand::DOF) FrameStep();
        };
        // The request is keyed to frame 1, so the count has to start again for each case.
        steps.frames = 0;
        steps.requests = {{1, c.kind}};
        EXPECT_EQ(g.Run(-1), c.result);
        EXPECT_EQ(g.endRuns, 1);
        EXPECT_EQ(g.Trace(), (Trace{"PST A 1", "PST A 2", "DOF"}));
        ScriptVariable* snap = VariableSnapshot.Find(ScriptVariable::kNumber, "A");
        ASSERT_NE(snap, nullptr);
        // Return and load take the snapshot as the variables stand.
        EXPECT_EQ(snap->value, c.snapshot ? 2 : 1);
    }
}

TEST_F(RunTest, OtherErrorsPassThrough) {
    Load(".DOF\n");
    // Installed over the fixture's handler, so the first frame step throws the quit error instead
    // of counting.
    ScopedFrameStepHandler quit([] { ORVELLA_THROW_QUIT(); });
    DofWaitsAFrame();
    try {
        group.Run(-1);
        FAIL();
    } catch (const ExceptionHandle& e) {
        EXPECT_EQ(e.Type, 1);
    }
    // Run does not end the script for an error it merely passes on; in the request cases above,
    // endRuns is 1.
    EXPECT_EQ(group.endRuns, 0);
}

// The request arrives in the DOF frame, after A has gone from 1 to 11. Run restores the snapshot
// of the page break and goes on from there, so the nodes before the break are not repeated.
// Without the restore, A would end at 21. A restart is not an end of the run, so endRuns stays at
// 1.
TEST_F(RunTest, StepBackRestartsTheCurrentPage) {
    struct Case {
        const char* name;
        int kind;
    } cases[] = {{"step back", StepBack}, {"relayout", Relayout}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptVariables.Clear();
        RecordingGroup g;
        Compile(g, ".PST a = 1\n\n.PST a + 10\n.DOF\n.TOF\n");
        g.onExecute = [](RecordingState& s) {
            if (s.type == ScriptCommand::DOF) FrameStep();
        };
        steps.frames = 0;
        steps.requests = {{1, c.kind}};
        EXPECT_EQ(g.Run(-1), RunEnded);
        EXPECT_EQ(g.Trace(), (Trace{"PST A 1", "PST A 10", "DOF", "PST A 10", "DOF", "TOF"}));
        EXPECT_EQ(Var("A"), 11);  // back to 1 at the page break, then + 10 once more
        EXPECT_EQ(g.endRuns, 1);
        EXPECT_EQ(CurrentPage, 1);
    }
}

// With no page break passed, the restart goes to the first node and to the values the variables
// had when the run began: 100 + 1, back to 100, + 1 again gives 101. Compiling the PST declares A
// but leaves the value 100 it already has.
TEST_F(RunTest, StepBackOnTheFirstPageRestartsTheScript) {
    ScriptVariables.SetNumber("A", 100);
    Load(".PST a + 1\n.DOF\n.TOF\n");
    DofWaitsAFrame();
    steps.requests = {{1, StepBack}};
    EXPECT_EQ(group.Run(-1), RunEnded);
    EXPECT_EQ(group.Trace(), (Trace{"PST A 1", "DOF", "PST A 1", "DOF", "TOF"}));
    EXPECT_EQ(Var("A"), 101);
}

// Resuming at page 2 skips both earlier PST, so A starts from 50. The restart returns to the
// resumed page and to 50, not to the script's start, and 50 + 10 gives 60 instead of 70.
TEST_F(RunTest, StepBackAfterResumingRestartsTheResumedPage) {
    Load(".PST a = 1\n\n.PST a + 1\n\n.PST a + 10\n.DOF\n");
    ScriptVariables.SetNumber("A", 50);
    SnapshotVariables();  // as a loaded save file leaves it
    DofWaitsAFrame();
    steps.requests = {{1, StepBack}};
    EXPECT_EQ(group.Run(2), RunEnded);
    EXPECT_EQ(group.Trace(), (Trace{"PST A 10", "DOF", "PST A 10", "DOF"}));
    EXPECT_EQ(Var("A"), 60);
}

namespace {

// Reached by the task through its data pointer, so it has to outlive the task. finishAfter is the
// tick at which the task reports that it is done.
struct TaskLog {
    int updates = 0;
    int skips = 0;
    int finishAfter = 3;
};

int CountingTask(ACT* task, unsigned message, uintptr_t, uintptr_t) {
    auto* log = static_cast<TaskLog*>(task->data);
    // The && keeps the count to Tick messages alone; other messages leave updates as it is.
    if (message == static_cast<unsigned>(ActMessage::Tick) && ++log->updates >= log->finishAfter)
        task->result = ACT::kFinished;
    if (message == static_cast<unsigned>(ActMessage::Skip)) ++log->skips;
    return 0;
}

}  // namespace

// A node leaves a task in pendingTask, and Run ticks it once per frame until it finishes before
// moving on to the next node. Holding left shift or the skip key sends Skip after each tick that
// leaves the task unfinished: three ticks give two skips. The other two inputs send none.
TEST_F(RunTest, PendingTaskIsDrivenToItsEnd) {
    InitActSlots();
    struct Case {
        const char* name;
        uint32_t held;
        int skips;
    } cases[] = {
        {"nothing held", 0, 0},
        {"shift held", InputBit::LeftShift, 2},
        {"skip held", InputBit::Skip, 2},
        {"right shift", InputBit::RightShift, 0},
        {"no wait held", InputBit::NoWait, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the task is made, so the equal count at the end shows that its slot was
        // given back.
        int freeBefore = CountFreeActs();
        InputState.Held = c.held;
        TaskLog log;
        RecordingGroup g;
        Compile(g, ".DOF\n.TOF\n");
        g.onExecute = [&](RecordingState& s) {
            if (s.type == ScriptCommand::DOF) s.Group()->pendingTask = MakeACT(CountingTask, &log);
        };
        steps.frames = 0;
        EXPECT_EQ(g.Run(-1), RunEnded);
        EXPECT_EQ(log.updates, 3);
        EXPECT_EQ(steps.frames, 3);
        EXPECT_EQ(log.skips, c.skips);  // every frame before the task finished
        EXPECT_EQ(g.pendingTask, nullptr);
        EXPECT_EQ(CountFreeActs(), freeBefore);
    }
    // The held input is global and would otherwise reach later tests.
    InputState.Held = 0;
}

TEST_F(RunTest, RequestDuringAPendingTaskDestroysIt) {
    InitActSlots();
    int freeBefore = CountFreeActs();
    TaskLog log;
    // Far beyond the two frames that run, so the task cannot finish on its own.
    log.finishAfter = 100;
    Load(".DOF\n.TOF\n");
    group.onExecute = [&](RecordingState& s) {
        if (s.type == ScriptCommand::DOF) s.Group()->pendingTask = MakeACT(CountingTask, &log);
    };
    steps.requests = {{2, ReturnToTitle}};
    EXPECT_EQ(group.Run(-1), RunReturnToTitle);
    // The tick comes before the frame step: the second tick is counted, and then the second frame
    // throws.
    EXPECT_EQ(log.updates, 2);
    EXPECT_EQ(group.pendingTask, nullptr);
    EXPECT_EQ(CountFreeActs(), freeBefore);
}

TEST_F(RunTest, CodedScriptErrorsAreReportedWithTheirTexts) {
    Load(".DOF\n.TOF\n");
    group.onExecute = [](RecordingState& s) {
        // The 0 in the error is a line that Run replaces with the node's own, and code 4 becomes
        // the prefix "0004: " and its text.
        if (s.type == ScriptCommand::TOF) throw TextScript::ScriptError{0, 4};
    };
    try {
        group.Run(-1);
        FAIL();
    } catch (const ExceptionHandle& e) {
        EXPECT_STREQ(e.Message, "0004: ラベルが定義されていません");
        EXPECT_EQ(e.Line, 3);  // the executing node's line, whatever the error carried
        EXPECT_STREQ(e.Source, "test.txt");
    }
    EXPECT_EQ(debug.All(), "test.txt(3): Runtime Error: 0004: ラベルが定義されていません\n");
}

namespace {

// A host whose third node cannot be made.
class FailingGroup : public ScriptStateGroup {
public:
    ScriptState* NewState() override {
        if (++made == 3) throw TextScript::ScriptError{Line(), 6};
        return ScriptStateGroup::NewState();
    }
    int made = 0;
};

}  // namespace

TEST_F(RunTest, CodedScriptErrorsDuringCompileAreCompileErrors) {
    FailingGroup failing;
    ExceptionHandle e = CompileFailure(failing, ".DOF\n.TOF\n.SED\n");
    EXPECT_STREQ(e.Message, "0006: パラメータの指定に間違いがあります");
    EXPECT_EQ(e.Line, 4);
    // An error thrown as a code is kept as line and code in lastError, where
    // LexerErrorsAreCompileErrors reads line and text from lastErrorText.
    EXPECT_EQ(failing.lastError.line, 4);
    EXPECT_EQ(failing.lastError.code, 6);
    EXPECT_EQ(debug.All(), "test.txt(4): Compile Error: 0006: パラメータの指定に間違いがあります\n");
}
