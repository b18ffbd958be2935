/*
 * Drives the pooled task records, from making, attaching, updating and destroying them to the
 * fixed slots they can run in. Named tasks share one callback that logs each message and then runs
 * a hook, so a test compares the log with the expected order or changes the tree in the middle of
 * a walk. The log, the hooks and the pool are global and are reset for each test. The number of
 * free records serves as the leak check: 112 when nothing but the 16 slots is in use, 128 after
 * shutdown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/ACT.h"
#include "foundation/ExceptionHandle.h"
#include "foundation/FrameStep.h"

namespace {

// Every task made through Make() logs "<name>:<message>" and may run a hook
// on a message, to act from inside a callback.
std::vector<std::string> messageLog;
// Looked up by task name and run for every message that task gets, so a hook has to test the
// message itself. One set before Make() also sees the create message.
std::map<std::string, std::function<void(ACT*, unsigned)>> hooks;

const char* Name(unsigned m) {
    switch (static_cast<ActMessage>(m)) {
        case ActMessage::Create:
            return "create";
        case ActMessage::Destroy:
            return "destroy";
        case ActMessage::Detach:
            return "detach";
        case ActMessage::Attach:
            return "attach";
        case ActMessage::Tick:
            return "tick";
        case ActMessage::TickEnd:
            return "end";
        default:
            return "other";
    }
}

// The task's data must be a C string, and so must the data of a child being detached, which
// arrives in arg1. A task without a name therefore must not hang under a recording one.
int Recorder(ACT* task, unsigned message, uintptr_t arg1, uintptr_t) {
    std::string name = static_cast<const char*>(task->data);
    std::string entry = name + ":" + Name(message);
    if (message == static_cast<unsigned>(ActMessage::Detach))
        entry += std::string("(") + static_cast<const char*>(reinterpret_cast<ACT*>(arg1)->data) + ")";
    // Logged before the hook runs, so messages the hook causes come later in the log.
    messageLog.push_back(entry);
    auto hook = hooks.find(name);
    if (hook != hooks.end()) hook->second(task, message);
    // The answer to TickEnd becomes the result of Update().
    return message == static_cast<unsigned>(ActMessage::TickEnd) ? task->result : 0;
}

ACT* Make(const char* name) {
    // The task keeps the pointer and not a copy of the text, so the name has to outlive it; string
    // literals do.
    return MakeACT(Recorder, const_cast<char*>(name));
}

class Act : public testing::Test {
protected:
    void SetUp() override {
        InitActSlots();
        messageLog.clear();
        hooks.clear();
    }
    void TearDown() override {
        // Shutdown destroys the tasks left in the slots, which sends messages. The hooks go first,
        // as they may refer to locals of a finished test.
        hooks.clear();
        ShutdownActSlots();
    }
    // Only the update messages.
    static std::vector<std::string> Ticks() {
        std::vector<std::string> v;
        for (const auto& e : messageLog)
            if (e.ends_with(":tick")) v.push_back(e.substr(0, e.size() - 5));
        return v;
    }
};

}  // namespace

TEST_F(Act, PoolRunsDryAfterTheSlotsAndOneHundredTwelveTasks) {
    EXPECT_EQ(CountFreeActs(), 112);
    for (int i = 0; i < 112; ++i) MakeACT(nullptr, nullptr);
    EXPECT_EQ(CountFreeActs(), 0);
    try {
        MakeACT(nullptr, nullptr);
        FAIL() << "the 113th task was made";
    } catch (const ExceptionHandle& e) {
        EXPECT_STREQ(e.Message, "MakeACT: Empty Memory!!");
        EXPECT_EQ(e.Type, 0);
        EXPECT_EQ(e.Ptr, nullptr);
    }
    // This takes all records back without destroying the tasks, so pointers from before the call
    // must not be used again.
    InitActSlots();  // a fresh pool
    EXPECT_EQ(CountFreeActs(), 112);
}

TEST_F(Act, DestroyedRecordIsTheNextOneMade) {
    ACT* a = MakeACT(nullptr, nullptr);
    EXPECT_EQ(a->flags & ACT::kActive, ACT::kActive);
    EXPECT_EQ(a->result, 0);
    EXPECT_EQ(a->parent, nullptr);
    a->Destroy();
    a->Destroy();  // twice: the record must not go on the free list twice
    EXPECT_EQ(CountFreeActs(), 112);
    // The free list hands out the record freed last, so a pointer kept to a destroyed task can
    // soon refer to a different one.
    EXPECT_EQ(MakeACT(nullptr, nullptr), a);
    EXPECT_NE(MakeACT(nullptr, nullptr), a);
}

TEST_F(Act, SilentTaskAnswersZero) {
    ACT* a = MakeACT(nullptr, nullptr);
    // Without a callback, known and unknown messages alike answer 0.
    for (unsigned m : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 0x8000u, 12345u}) EXPECT_EQ(a->Send(m, 1, 2), 0) << m;
    EXPECT_EQ(a->Update(), 0);
    a->Destroy();
}

TEST_F(Act, UpdateAndTeardownOrder) {
    ACT* parent = Make("P");
    ACT* t1 = Make("T1");
    ACT* t2 = Make("T2");
    ACT* t3 = Make("T3");
    for (ACT* t : {t1, t2, t3}) parent->Attach(t);
    EXPECT_EQ(parent->lastChild, t3);
    // The children form a ring entered through the last one, whose next is the first. Attaching
    // adds at the end, so updates run in the order of attachment.
    EXPECT_EQ(t3->next, t1);
    EXPECT_EQ(t1->Predecessor(), t3);
    messageLog.clear();
    parent->result = 7;
    EXPECT_EQ(parent->Update(), 7);  // the TickEnd result
    // A task ticks before its children and gets its end message after all of them have finished
    // theirs.
    EXPECT_EQ(messageLog, (std::vector<std::string>{"P:tick", "T1:tick", "T1:end", "T2:tick", "T2:end", "T3:tick",
                                                    "T3:end", "P:end"}));
    messageLog.clear();
    parent->Destroy();
    // Children go from last to first. The parent hears of each detach before the child is
    // destroyed, and gets its own destroy message when no children are left.
    EXPECT_EQ(messageLog, (std::vector<std::string>{"P:detach(T3)", "T3:destroy", "P:detach(T2)", "T2:destroy",
                                                    "P:detach(T1)", "T1:destroy", "P:destroy"}));
    EXPECT_EQ(CountFreeActs(), 112);
}

TEST_F(Act, DestroyMessageOrderWithGrandchild) {
    ACT* top = Make("R");
    ACT* task = Make("P");
    ACT* child = Make("C");
    ACT* grandchild = Make("G");
    top->Attach(task);
    task->Attach(child);
    child->Attach(grandchild);
    messageLog.clear();
    task->Destroy();
    // The subtree is torn down from the bottom, and the task leaves its own parent just before its
    // destroy message.
    EXPECT_EQ(messageLog, (std::vector<std::string>{"C:detach(G)", "G:destroy", "P:detach(C)", "C:destroy",
                                                    "R:detach(P)", "P:destroy"}));
    EXPECT_EQ(top->lastChild, nullptr);
    top->Destroy();
}

TEST_F(Act, InactiveChildIsSkippedButDestroyed) {
    ACT* parent = Make("P");
    ACT* sleeper = Make("S");
    ACT* below = Make("B");
    ACT* awake = Make("A");
    parent->Attach(sleeper);
    sleeper->Attach(below);
    parent->Attach(awake);
    // Clearing the flag takes the task and everything under it out of the update, but destroying
    // the parent still frees them.
    sleeper->flags &= ~ACT::kActive;
    messageLog.clear();
    parent->Update();
    EXPECT_EQ(Ticks(), (std::vector<std::string>{"P", "A"}));
    parent->Destroy();
    EXPECT_EQ(CountFreeActs(), 112);
}

TEST_F(Act, AttachToSlotAndRunRanges) {
    const char* names[kActSlotCount] = {"s0", "s1", "s2",  "s3",  "s4",  "s5",  "s6",  "s7",
                                        "s8", "s9", "s10", "s11", "s12", "s13", "s14", "s15"};
    for (int i = 0; i < kActSlotCount; ++i) {
        hooks[names[i]] = [](ACT* t, unsigned m) {
            if (m == static_cast<unsigned>(ActMessage::Attach)) t->result = 40;
        };
        // Answers 0 although the hook sets the task's result to 40: what comes back is the
        // callback's answer to the attach message, not the result field.
        EXPECT_EQ(AttachToActSlot(i, Make(names[i])), 0);
        EXPECT_EQ(GetActSlot(i)->lastChild->data, names[i]);
    }
    struct Case {
        int first, last;
        size_t updated;
        const char* firstName;
        int result;
    } cases[] = {{5, 14, 10, "s5", 0}, {3, 2, 0, nullptr, 2}, {0, -1, 16, "s0", 0}, {15, 15, 1, "s15", 0}};
    // A last slot of -1 means up to the end, so {0, -1} runs all 16. A range whose first lies
    // above its last, as in {3, 2}, runs nothing and answers 2.
    for (const auto& c : cases) {
        messageLog.clear();
        EXPECT_EQ(RunActSlots(c.first, c.last), c.result) << c.first << ".." << c.last;
        auto ticks = Ticks();
        EXPECT_EQ(ticks.size(), c.updated) << c.first << ".." << c.last;
        if (c.firstName && !ticks.empty()) {
            EXPECT_EQ(ticks.front(), c.firstName);
        }
    }
    // Slots go from 0 to 15. The task is made before the index is refused, so it stays live and
    // unattached.
    EXPECT_THROW(AttachToActSlot(16, Make("x")), ExceptionHandle);
    ShutdownActSlots();
    EXPECT_EQ(GetActSlot(0), nullptr);
    EXPECT_EQ(CountFreeActs(), 127);  // only the task refused above is still live
}

TEST_F(Act, AttachResultAndRefusals) {
    ACT* a = Make("A");
    ACT* b = Make("B");
    ACT* c = Make("C");
    hooks["B"] = [](ACT* t, unsigned m) {
        if (m == static_cast<unsigned>(ActMessage::Attach)) t->result = 5;
    };
    auto attachResult = [](ACT* t, unsigned m, uintptr_t, uintptr_t) -> int {
        return m == static_cast<unsigned>(ActMessage::Attach) ? 9 : 0;
    };
    // It has its own callback but still needs a name, because its parent's recorder reads it on
    // detach.
    ACT* d = MakeACT(attachResult, const_cast<char*>("D"));
    EXPECT_EQ(a->Attach(d), 9);
    a->Attach(b);
    EXPECT_EQ(c->Attach(b), 0);  // already under a: refused, a's ring intact
    EXPECT_EQ(a->Attach(a), 0);
    EXPECT_EQ(a->Attach(nullptr), 0);
    EXPECT_EQ(b->parent, a);
    EXPECT_EQ(c->lastChild, nullptr);
    // Null, and a task that is not a child, have to leave the ring untouched, as the checks below
    // confirm.
    a->Detach(nullptr);
    a->Unlink(c);  // not a child
    messageLog.clear();
    c->Detach(b);  // b is a's child, not c's: nothing happens
    EXPECT_TRUE(messageLog.empty());
    EXPECT_EQ(b->parent, a);
    EXPECT_EQ(a->lastChild, b);
    EXPECT_EQ(b->next, d);
    a->Detach(d);
    EXPECT_EQ(d->parent, nullptr);
    EXPECT_EQ(d->next, nullptr);
    EXPECT_EQ(a->lastChild, b);
    // A single child is its own next.
    EXPECT_EQ(b->next, b);
    a->Detach(b);
    EXPECT_EQ(a->lastChild, nullptr);
    for (ACT* t : {a, b, c, d}) t->Destroy();
    EXPECT_EQ(CountFreeActs(), 112);
}

// A callback may destroy or detach any task during the walk, including the
// sibling the walk has already read as the next one.
TEST_F(Act, CallbacksChangingTheTreeDuringTheWalk) {
    struct Case {
        const char* actor;   // whose Tick acts
        const char* victim;  // the task it destroys
        bool detachOnly;
        std::vector<std::string> ticks;
    } cases[] = {
        {"T1", "T2", false, {"P", "T1", "T3"}},        // the next sibling
        {"T1", "T3", false, {"P", "T1", "T2"}},        // the last child of this pass
        {"T2", "T3", false, {"P", "T1", "T2"}},        // next and last at once
        {"T2", "T2", false, {"P", "T1", "T2", "T3"}},  // itself
        {"T2", "T1", false, {"P", "T1", "T2", "T3"}},  // one already updated
        {"T1", "T2", true, {"P", "T1", "T3"}},         // detached, not destroyed
        {"T2", "P", false, {"P", "T1", "T2"}},         // the parent
        {"P", "T1", false, {"P", "T2", "T3"}},         // the parent's own Tick
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.actor) + " -> " + c.victim + (c.detachOnly ? " (detach)" : ""));
        // Starts each case with a full pool, whatever the case before left alive.
        InitActSlots();
        hooks.clear();
        std::map<std::string, ACT*> tasks;
        ACT* parent = tasks["P"] = Make("P");
        for (const char* n : {"T1", "T2", "T3"}) parent->Attach(tasks[n] = Make(n));
        tasks["T2"]->Attach(tasks["G"] = Make("G"));  // a grandchild goes with T2
        bool done = false;
        hooks[c.actor] = [&](ACT*, unsigned m) {
            // Acts once and just on the tick; later messages could find the victim's pointer on a
            // reused record.
            if (m != static_cast<unsigned>(ActMessage::Tick) || done) return;
            done = true;
            ACT* v = tasks[c.victim];
            if (c.detachOnly)
                v->parent->Detach(v);
            else
                v->Destroy();
            // Reuse the freed records at once, as a real callback might.
            MakeACT(nullptr, nullptr);
            // Two new tasks, because destroying T2 frees two records, its own and that of G. A
            // walk that still read a freed record would now meet one of these.
            MakeACT(nullptr, nullptr);
        };
        messageLog.clear();
        parent->Update();
        auto ticks = Ticks();
        // G runs under T2 unless T2 is gone by the time its children run.
        std::vector<std::string> expected;
        for (const auto& t : c.ticks) {
            expected.push_back(t);
            if (t == "T2" && std::string(c.victim) != "T2" && std::string(c.victim) != "P") expected.push_back("G");
        }
        EXPECT_EQ(ticks, expected);
        // The hook captures locals of this pass by reference, so it must be gone before they are.
        hooks.clear();
    }
}

TEST_F(Act, GuardReturnsTaskWhenAFrameStepThrows) {
    int steps = 0;
    ScopedFrameStepHandler handler([&] {
        // The third frame step throws from inside the update loop, as a quit request would.
        if (++steps == 3) ORVELLA_THROW_QUIT();
    });
    for (int round = 0; round < 200; ++round) {  // more rounds than the pool has records
        try {
            // The guard destroys the task and the child under it when the exception leaves the
            // block. Each round takes two records, so a leak would empty the pool after 56 rounds.
            ActPtr task(MakeACT(nullptr, nullptr));
            task->Attach(MakeACT(nullptr, nullptr));
            while (task->Update() != ACT::kFinished) FrameStep();
            FAIL();
        } catch (const ExceptionHandle& e) {
            EXPECT_EQ(e.Type, 1);
        }
        steps = 0;
    }
    EXPECT_EQ(CountFreeActs(), 112);
}

TEST_F(Act, CreateCallbackThrowingGivesTheRecordBack) {
    auto failing = [](ACT*, unsigned m, uintptr_t, uintptr_t) -> int {
        // The create message is sent from within MakeACT, so the caller never gets a pointer to
        // clean up with; the record has to be returned there.
        if (m == static_cast<unsigned>(ActMessage::Create)) ORVELLA_THROW("no work block");
        return 0;
    };
    EXPECT_THROW(MakeACT(failing, nullptr), ExceptionHandle);
    EXPECT_EQ(CountFreeActs(), 112);
}

TEST_F(Act, GuardMovesAndReleases) {
    ACT* raw = nullptr;
    {
        ActPtr a(MakeACT(nullptr, nullptr));
        raw = a.get();
        ActPtr b(std::move(a));
        // A move leaves the source empty, so the single task is destroyed once, at the end of the
        // block.
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), raw);
        EXPECT_EQ(CountFreeActs(), 111);
    }
    EXPECT_EQ(CountFreeActs(), 112);
    ActPtr c(MakeACT(nullptr, nullptr));
    EXPECT_EQ(AttachToActSlot(3, c.get()), 0);
    // Has to come before the shutdown, which destroys the task through its slot; the guard would
    // otherwise destroy it a second time.
    c.release();  // the slot owns it now
    ShutdownActSlots();
    // The 16 slot records are back in the pool as well: 112 + 16.
    EXPECT_EQ(CountFreeActs(), 128);
}
