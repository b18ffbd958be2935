#pragma once
#include <cstdint>

struct ACT;

// Messages a task's callback receives.
enum class ActMessage : unsigned {
    Create = 1,     // made by MakeACT
    Destroy = 2,    // children gone, detached; last message before the record is freed
    Detach = 3,     // sent to the parent; first argument = the child being detached
    Attach = 4,     // sent to the child once it is linked; its result is the attach result
    Tick = 5,       // before the active children are updated
    TickEnd = 6,    // after the children; its result is the update result
    GetResult = 7,  // null first argument: store the result through the second
    Skip = 0x8000,  // a skip key is held while the task is pending
};

// A task's callback: (task, message code, first argument, second argument).
using ActProc = int (*)(ACT* task, unsigned message, uintptr_t arg1, uintptr_t arg2);

// A cooperative task from a fixed pool of 128. Children hang in a circular
// ring whose tail is lastChild (lastChild->next is the first child).
struct ACT {
    static constexpr uint32_t kActive = 0x1;  // the parent's update updates this task
    static constexpr int32_t kFinished = -1;  // result value that owners poll for

    ACT* parent;
    ACT* next;  // next sibling in the ring; the free-list link while the record is free
    ACT* lastChild;
    ActProc proc;
    void* data;
    void* work;
    uint32_t flags;
    int32_t result;

    // Links child at the end of the ring, sends it Attach and returns that
    // result. A null child, this task itself, or a child that already has a
    // parent is refused (0, nothing changes).
    int Attach(ACT* child);
    // Sends Detach to this task, unlinks child and clears its parent and next.
    // Null or a task that is not a child of this one: nothing happens.
    void Detach(ACT* child);
    // Takes child out of the ring; a task that is not a child changes nothing.
    void Unlink(ACT* child);
    // The member of this task's ring whose next is this task (null when unlinked).
    ACT* Predecessor();
    int Send(unsigned message, uintptr_t arg1 = 0, uintptr_t arg2 = 0);
    int Send(ActMessage message, uintptr_t arg1 = 0, uintptr_t arg2 = 0) {
        return Send(static_cast<unsigned>(message), arg1, arg2);
    }
    // Tick, then the active children in ring order, then TickEnd (its result).
    // Callbacks may destroy or detach any task, siblings included.
    int Update();
    // Destroys the children last to first, detaches from the parent, sends Destroy.
    int Teardown();
    // Teardown, then the record goes back to the head of the free list. A
    // record that is already free is left alone.
    int Destroy();
};

constexpr int kActPoolSize = 128;
constexpr int kActSlotCount = 16;

// Resets the pool (all 128 records free, in pool order) and makes the 16 slot
// roots, which take records 0 to 15.
void InitActSlots();
// Destroys every slot root with its subtree.
void ShutdownActSlots();
// Takes a free record, sends Create and returns the task, unattached. Throws
// "MakeACT: Empty Memory!!" when the pool is empty. When the Create callback
// throws, the record goes back to the pool before the exception leaves.
ACT* MakeACT(ActProc proc, void* data);
// Attaches the task under slot 0..15 and returns the attach result; a slot out
// of range or without a root throws.
int AttachToActSlot(int slot, ACT* task);
// Updates the slot roots first..last (-1 = 15) in ascending order; returns the
// result of the last update made, or last when last < first.
int RunActSlots(int first, int last);
// The root of a slot, or null (tests and diagnostics).
ACT* GetActSlot(int slot);
// Number of free records in the pool.
int CountFreeActs();

// Owns an unattached task and destroys it on scope exit, so a task stepped
// by a modal loop goes back to the pool when a frame step throws.
class ActPtr {
public:
    ActPtr() = default;
    explicit ActPtr(ACT* task) : task_(task) {}
    ~ActPtr() { reset(); }
    ActPtr(ActPtr&& other) noexcept : task_(other.release()) {}
    ActPtr& operator=(ActPtr&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ActPtr(const ActPtr&) = delete;
    ActPtr& operator=(const ActPtr&) = delete;

    ACT* get() const { return task_; }
    ACT* operator->() const { return task_; }
    explicit operator bool() const { return task_ != nullptr; }
    // Gives up ownership (e.g. once the task is attached under a parent that
    // will destroy it).
    ACT* release() {
        ACT* t = task_;
        task_ = nullptr;
        return t;
    }
    void reset(ACT* task = nullptr) {
        ACT* old = task_;
        task_ = task;
        if (old) old->Destroy();
    }

private:
    ACT* task_ = nullptr;
};
