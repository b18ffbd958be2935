#include "foundation/ACT.h"

#include <cstring>

#include "foundation/ExceptionHandle.h"

namespace {

// Marks a record on the free list, so that destroying it twice cannot put it
// on the list twice. Never set on a live task.
constexpr uint32_t kFreeMark = 0x80000000u;

ACT pool[kActPoolSize];
ACT* freeList = nullptr;
ACT* slots[kActSlotCount];

// One running ACT::Update. The walk over the children keeps what is left to
// do in here (the next child and the last child of this pass) instead of in
// locals, so that a callback that detaches or destroys a sibling moves the
// walk on past it instead of leaving it pointing at a freed record. The
// running walks form a stack through outer.
struct ActWalk {
    ACT* task;
    ACT* nextChild;  // next child to update in this pass; null when the pass is over
    ACT* lastChild;  // the pass ends after this child
    bool taskGone;   // the task itself was destroyed by a callback
    ActWalk* outer;
};
ActWalk* walks = nullptr;

class WalkScope {
public:
    explicit WalkScope(ACT* task) : walk_{task, nullptr, nullptr, false, walks} { walks = &walk_; }
    ~WalkScope() { walks = walk_.outer; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
    ActWalk& walk() { return walk_; }

private:
    ActWalk walk_;
};

// child, whose predecessor in the ring is pred, is leaving parent's ring.
void OnChildLeaving(ACT* parent, ACT* child, ACT* pred) {
    for (ActWalk* w = walks; w; w = w->outer) {
        if (w->task != parent || !w->nextChild) continue;
        if (w->nextChild == child)
            w->nextChild = child == w->lastChild ? nullptr : child->next;
        else if (w->lastChild == child)
            w->lastChild = pred;
    }
}

void OnTaskDestroyed(ACT* task) {
    for (ActWalk* w = walks; w; w = w->outer)
        if (w->task == task) {
            w->taskGone = true;
            w->nextChild = nullptr;
        }
}

bool InPool(const ACT* task) {
    return task >= pool && task < pool + kActPoolSize;
}

void Clear(ACT* task) {
    std::memset(static_cast<void*>(task), 0, sizeof *task);
}

}  // namespace

int ACT::Attach(ACT* child) {
    if (!child || child == this || child->parent || (child->flags & kFreeMark)) return 0;
    if (lastChild) {
        child->next = lastChild->next;
        lastChild->next = child;
    } else {
        child->next = child;
    }
    lastChild = child;
    child->parent = this;
    return child->Send(ActMessage::Attach);
}

void ACT::Detach(ACT* child) {
    // Clearing the links of another task's child would cut it out of that
    // task's ring without unlinking it there.
    if (!child || child->parent != this) return;
    Send(ActMessage::Detach, reinterpret_cast<uintptr_t>(child));
    Unlink(child);
    child->parent = nullptr;
    child->next = nullptr;
}

void ACT::Unlink(ACT* child) {
    if (!child || !lastChild) return;
    // Find child among the children, keeping its predecessor.
    ACT* pred = lastChild;
    ACT* p = lastChild->next;
    for (;;) {
        if (p == child) break;
        if (p == lastChild) return;  // not a child
        pred = p;
        p = p->next;
    }
    OnChildLeaving(this, child, pred);
    if (pred == child) {
        lastChild = nullptr;  // the only child
    } else {
        pred->next = child->next;
        if (lastChild == child) lastChild = pred;
    }
}

ACT* ACT::Predecessor() {
    if (!next) return nullptr;
    ACT* p = this;
    while (p->next != this) {
        p = p->next;
        if (!p) return nullptr;
    }
    return p;
}

int ACT::Send(unsigned message, uintptr_t arg1, uintptr_t arg2) {
    return proc ? proc(this, message, arg1, arg2) : 0;
}

int ACT::Update() {
    WalkScope scope(this);
    ActWalk& walk = scope.walk();
    if (proc) Send(ActMessage::Tick);
    if (walk.taskGone) return 0;
    if (lastChild) {
        walk.lastChild = lastChild;
        walk.nextChild = lastChild->next;
        while (ACT* child = walk.nextChild) {
            // Move on before the child runs; OnChildLeaving keeps this right
            // when a callback takes a later child out of the ring.
            walk.nextChild = child == walk.lastChild ? nullptr : child->next;
            if (child->flags & kActive) child->Update();
        }
        if (walk.taskGone) return 0;
    }
    return proc ? Send(ActMessage::TickEnd) : 0;
}

int ACT::Teardown() {
    // Destroying the last child detaches it, which moves lastChild to its predecessor.
    while (lastChild) lastChild->Destroy();
    if (parent) parent->Detach(this);
    return Send(ActMessage::Destroy);
}

int ACT::Destroy() {
    if (flags & kFreeMark) return 0;
    Teardown();
    OnTaskDestroyed(this);
    for (ACT*& slot : slots)
        if (slot == this) slot = nullptr;
    Clear(this);
    if (InPool(this)) {
        flags = kFreeMark;
        next = freeList;
        freeList = this;
    }
    return 0;
}

void InitActSlots() {
    for (int i = 0; i < kActPoolSize; ++i) {
        Clear(&pool[i]);
        pool[i].flags = kFreeMark;
        pool[i].next = i + 1 < kActPoolSize ? &pool[i + 1] : nullptr;
    }
    freeList = &pool[0];
    walks = nullptr;
    for (ACT*& slot : slots) slot = nullptr;
    for (ACT*& slot : slots) slot = MakeACT(nullptr, nullptr);
}

void ShutdownActSlots() {
    for (ACT*& slot : slots) {
        if (!slot) continue;
        ACT* root = slot;
        slot = nullptr;
        root->Destroy();
    }
}

ACT* MakeACT(ActProc proc, void* data) {
    if (!freeList) ORVELLA_THROW("MakeACT: Empty Memory!!");
    ACT* task = freeList;
    freeList = task->next;
    Clear(task);
    task->proc = proc;
    task->data = data;
    task->flags = ACT::kActive;
    task->result = 0;
    try {
        task->Send(ActMessage::Create);
    } catch (...) {
        task->Destroy();
        throw;
    }
    return task;
}

int AttachToActSlot(int slot, ACT* task) {
    if (slot < 0 || slot >= kActSlotCount || !slots[slot]) ORVELLA_THROW("AttachToActSlot: no task slot %d", slot);
    return slots[slot]->Attach(task);
}

int RunActSlots(int first, int last) {
    if (last == -1) last = kActSlotCount - 1;
    if (last < first) return last;
    int result = 0;
    for (int i = first < 0 ? 0 : first; i <= last && i < kActSlotCount; ++i)
        if (slots[i]) result = slots[i]->Update();
    return result;
}

ACT* GetActSlot(int slot) {
    return slot >= 0 && slot < kActSlotCount ? slots[slot] : nullptr;
}

int CountFreeActs() {
    int n = 0;
    for (ACT* p = freeList; p; p = p->next) ++n;
    return n;
}
