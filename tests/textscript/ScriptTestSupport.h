#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ExceptionHandle.h"
#include "foundation/Random.h"
#include "host/DebugSink.h"
#include "host/headless/CaptureDebugSink.h"
#include "support/ScriptText.h"
#include "support/TestText.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/ScriptVariable.h"

namespace script_test {

using testing_support::ScriptText;
using testing_support::Sjis;
using testing_support::WithHeader;

// A copy of a text in a heap block of exactly its size, with no terminating
// zero, so that the address checker catches any read past its end.
class ExactText {
public:
    explicit ExactText(std::string_view text) : size_(text.size()), data_(new char[text.size() ? text.size() : 1]) {
        if (size_) std::memcpy(data_.get(), text.data(), size_);
    }
    std::string_view view() const { return std::string_view(data_.get(), size_); }

private:
    size_t size_;
    std::unique_ptr<char[]> data_;
};

// One node as the recording group saw it executed.
struct Executed {
    uint8_t type;
    std::vector<std::string> args;
};

class RecordingGroup;

// Records every node it executes; a page break takes the snapshot and makes
// its page current, as the game's page command does.
class RecordingState : public ScriptState {
public:
    ScriptState* Execute() override;
};

class RecordingGroup : public ScriptStateGroup {
public:
    ScriptState* NewState() override { return MakeState<RecordingState>(); }
    void EndRun() override { ++endRuns; }

    // Types of the executed nodes other than PAGE and RETURN, with args.
    std::vector<std::string> Trace() const;

    std::vector<Executed> executed;
    std::function<void(RecordingState&)> onExecute;
    int endRuns = 0;
};

inline const char* CommandName(uint8_t type) {
    static const char* const kNames[] = {
        "RETURN", "MESSAGE", "GRP", "CHR", "CHL", "LAB", "MENUEND", "MAKEMENU", "WAV", "PST", "SEL",
        "RMS",    "CLM",     "LGR", "VOI", "JMP", "RJP", "PJP",     "RSP",      "RST", "RSX", "SFS",
        "DON",    "DOF",     "TOF", "IVG", "SSL", "END", "END1",    "END2",     "SED", "DGR", "32",
        "33",     "PAGE",    "FLS", "S1A", "S1B", "S1M", "S2A",     "S2B",      "S2M",
    };
    return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "?";
}

inline std::vector<std::string> RecordingGroup::Trace() const {
    std::vector<std::string> out;
    for (const Executed& e : executed) {
        if (e.type == ScriptCommand::PAGE || e.type == ScriptCommand::RETURN) continue;
        std::string s = CommandName(e.type);
        for (const std::string& a : e.args) s += " " + a;
        out.push_back(s);
    }
    return out;
}

inline ScriptState* RecordingState::Execute() {
    auto* group = static_cast<RecordingGroup*>(Group());
    Executed e{type, {}};
    for (int i = 0; ArgText(i); ++i) e.args.emplace_back(ArgText(i));
    group->executed.push_back(e);
    if (type == ScriptCommand::PAGE) {
        SnapshotVariables();
        CurrentPage = page;
    }
    if (group->onExecute) group->onExecute(*this);
    return ScriptState::Execute();
}

// Resets the engine's module state and captures the debugger text.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptVariables.Clear();
        VariableSnapshot.Clear();
        CurrentPage = 0;
        ReplayMode = 0;
        ResetRandom();
    }
    void TearDown() override {
        ScriptVariables.Clear();
        VariableSnapshot.Clear();
        CurrentPage = 0;
        ReplayMode = 0;
    }

    // Compiles text (exact-size copy) as "test.txt".
    void Compile(ScriptStateGroup& group, std::string_view text) {
        ExactText exact(text);
        group.Compile(exact.view(), "test.txt");
    }

    // Compiles text and returns the error record it must throw.
    ExceptionHandle CompileFailure(ScriptStateGroup& group, std::string_view text) {
        ExactText exact(text);
        try {
            group.Compile(exact.view(), "test.txt");
        } catch (const ExceptionHandle& e) {
            return e;
        }
        ADD_FAILURE() << "compiled without error";
        return ExceptionHandle();
    }

    host::CaptureDebugSink debug;
    host::ScopedDebugSink debugGuard{&debug};
};

// The value of a live variable, or a sentinel when it does not exist.
inline int32_t Var(const char* name) {
    ScriptVariable* v = ScriptVariables.Find(ScriptVariable::kNumber, name);
    return v ? v->value : -999999;
}

}  // namespace script_test
