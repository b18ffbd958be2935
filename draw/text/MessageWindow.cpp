/*
 * Animates a window made of a dark frame and a text layer while it opens or closes, as two tasks
 * built on one template. Creating a task prepares an EffectState on the heap; each tick draws the
 * current step before it computes the next, and destroying the task frees the state. The frame's
 * own opacity, bounds and position are the animated values, so a task dropped halfway leaves them
 * part-way. The window's effect is read again on each tick and has to stay the same while a task
 * runs.
 */
#include "draw/text/MessageWindow.h"

#include <algorithm>

#include "foundation/ACT.h"
#include "foundation/FrameStep.h"
#include "scene/Geometry.h"

namespace {

constexpr int32_t kFrameOpacity = 128;
constexpr uint32_t kFrameColor = 0xFF000000;
constexpr int32_t kFadeStep = 2;
constexpr int32_t kWipeStep = 8;

// The effects the tasks know; anything else opens and closes at once, so a
// caller waiting for the end is never left waiting.
int32_t KnownEffect(int32_t effect) {
    return effect >= WindowEffectNone && effect <= WindowEffectWipeDown ? effect : WindowEffectNone;
}

struct EffectState {
    // For a fade the opacity to set next; for a wipe the pixels each edge still has to travel, 0
    // at the last step.
    int32_t current = 0;
    int32_t target = 0;  // opening: the opacity to reach; closing: the value to restore
    RECT rect{0, 0, 0, 0};
    // The bounds before a closing wipe, given back once the window is hidden.
    RECT start{0, 0, 0, 0};
    // Where a wipe puts the frame next. It moves along with the strip's low edge, so the picture
    // stands still while more or less of it shows.
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
};

MessageWindow* WindowOf(ACT* task) {
    return static_cast<MessageWindow*>(task->data);
}

int32_t FrameX(MessageWindow* w) {
    return TruncateToInt32(w->frame->Position.x);
}
int32_t FrameY(MessageWindow* w) {
    return TruncateToInt32(w->frame->Position.y);
}

// Changes a copy of the present parameters, so the flags set in the constructor survive.
void SetFrameOpacity(MessageWindow* w, int32_t opacity) {
    DrawParams params = w->frame->Sprite().Params();
    params.opacity = opacity;
    w->frame->Sprite().SetDrawParams(&params, 1);
}

// One wipe step: the strip's edges move outward (sign -1: inward) by 8, or
// by what is left of current on the last step.
void WipeStep(int32_t& low, int32_t& high, int32_t& pos, int32_t& current, int sign) {
    // An opening that starts with current at 49 moves 8 pixels six times and then 1, which takes a
    // strip of 49..51 to 0..100.
    int32_t step = kWipeStep;
    if (current - kWipeStep < 0) step = current;
    current -= step;
    low -= sign * step;
    high += sign * step;
    pos -= sign * step;
}

// The state of a new effect, or none, with the task finished, where the
// window already stands as the effect would leave it.
EffectState* StartEffect(ACT* task, bool alreadyThere) {
    task->result = 0;
    if (alreadyThere) {
        // The work pointer stays null here, and a caller that waits for the result sees the end
        // without a single tick.
        task->result = ACT::kFinished;
        return nullptr;
    }
    auto* s = new EffectState;
    task->work = s;
    return s;
}

// A wipe begins with the text hidden and the frame's bounds and size taken.
void StartWipe(MessageWindow* w, EffectState* s) {
    s->rect = w->frame->Sprite().Bounds();
    w->text->Hide();
    s->width = s->rect.right - s->rect.left;
    s->height = s->rect.bottom - s->rect.top;
}

// The state of an effect that is still running; null once it has finished.
EffectState* RunningState(ACT* task) {
    auto* s = static_cast<EffectState*>(task->work);
    return s && task->result != ACT::kFinished ? s : nullptr;
}

void FreeState(ACT* task) {
    delete static_cast<EffectState*>(task->work);
    task->work = nullptr;
}

// Fades and wipes leave the window hidden at this point. The first tick shows it together with its
// first opacity or strip, so the full frame does not flash up beforehand.
void CreateOpen(ACT* task) {
    MessageWindow* w = WindowOf(task);
    EffectState* s = StartEffect(task, w->IsShown());
    if (!s) return;
    switch (KnownEffect(w->effect)) {
        case WindowEffectNone:
            w->Show();
            w->text->Show();
            task->result = ACT::kFinished;
            break;
        case WindowEffectFade:
            // The opacity the frame has now is the goal, so a value other than the constructor's
            // is kept.
            s->target = w->frame->Sprite().Params().opacity;
            w->text->Hide();
            s->current = 0;
            break;
        case WindowEffectWipeAcross: {
            StartWipe(w, s);
            // The strip starts as the middle one or two columns: a width of 100 gives 49..51, a
            // width of 101 gives 50..51. The left edge is also the distance both edges have to
            // travel, as 49 + 2 + 49 = 100.
            const int32_t half = s->width / 2;
            const int32_t first = s->width % 2 == 0 ? half - 1 : half;
            s->rect = RECT{first, 0, half + 1, s->height};
            s->x = FrameX(w) + first;
            s->current = first;
            break;
        }
        case WindowEffectWipeDown: {
            StartWipe(w, s);
            const int32_t half = s->height / 2;
            const int32_t first = s->height % 2 == 0 ? half - 1 : half;
            s->rect = RECT{0, first, s->width, half + 1};
            s->y = FrameY(w) + first;
            s->current = first;
            break;
        }
    }
}

void TickOpen(ACT* task) {
    MessageWindow* w = WindowOf(task);
    EffectState* s = RunningState(task);
    if (!s) return;
    switch (KnownEffect(w->effect)) {
        case WindowEffectFade:
            w->Show();
            // An odd target is not overshot: for 127 the step from 126 gives 128, which is cut to
            // 127. A target of 128 takes 65 ticks, the first of them at 0.
            s->current = std::min(s->current, s->target);
            SetFrameOpacity(w, s->current);
            if (s->current == s->target) {
                w->Show();
                w->text->Show();
                task->result = ACT::kFinished;
            } else {
                s->current += kFadeStep;
            }
            break;
        case WindowEffectWipeAcross:
            w->frame->SetPosition(static_cast<float>(s->x), w->frame->Position.y);
            w->frame->Sprite().SetBounds(&s->rect);
            w->Show();
            // Tested after the strip is set, so the text comes back in the tick that has the frame
            // at full width.
            if (s->current == 0) {
                w->text->Show();
                task->result = ACT::kFinished;
            } else {
                WipeStep(s->rect.left, s->rect.right, s->x, s->current, 1);
            }
            break;
        case WindowEffectWipeDown:
            w->frame->SetPosition(w->frame->Position.x, static_cast<float>(s->y));
            w->frame->Sprite().SetBounds(&s->rect);
            w->Show();
            if (s->current == 0) {
                w->text->Show();
                task->result = ACT::kFinished;
            } else {
                WipeStep(s->rect.top, s->rect.bottom, s->y, s->current, 1);
            }
            break;
        // Reached when the effect turns into none or an unknown value during a run; finishing here
        // ends the caller's wait.
        default:
            task->result = ACT::kFinished;
            break;
    }
}

void CreateClose(ACT* task) {
    MessageWindow* w = WindowOf(task);
    EffectState* s = StartEffect(task, !w->IsShown());
    if (!s) return;
    switch (KnownEffect(w->effect)) {
        case WindowEffectNone:
            w->Hide();
            task->result = ACT::kFinished;
            break;
        case WindowEffectFade:
            w->text->Hide();
            // The fade takes the frame's own opacity down to 0, so the value to restore is kept
            // apart in target.
            s->target = s->current = w->frame->Sprite().Params().opacity;
            break;
        case WindowEffectWipeAcross:
        case WindowEffectWipeDown: {
            const bool across = w->effect == WindowEffectWipeAcross;
            StartWipe(w, s);
            s->start = s->rect;
            const int32_t size = across ? s->width : s->height;
            // Two copies of the coordinate: x or y moves with the shrinking strip, while target
            // remembers where the frame goes back to.
            if (across)
                s->x = s->target = FrameX(w);
            else
                s->y = s->target = FrameY(w);
            // The opening's sums in reverse: a size of 100 gives 49 and shrinks to 49..51, a size
            // of 101 gives 50 and shrinks to 50..51.
            s->current = size % 2 == 0 ? size / 2 - 1 : size / 2;
            break;
        }
    }
}

void TickClose(ACT* task) {
    MessageWindow* w = WindowOf(task);
    EffectState* s = RunningState(task);
    if (!s) return;
    switch (KnownEffect(w->effect)) {
        case WindowEffectFade:
            // An odd opacity steps from 1 to -1, which is cut to 0 so that the end test below is
            // met.
            s->current = std::max(s->current, 0);
            SetFrameOpacity(w, s->current);
            if (s->current != 0) {
                s->current -= kFadeStep;
            } else {
                // Restored in the tick that hides the window, because the next fade in takes its
                // target from this value.
                SetFrameOpacity(w, s->target);
                w->Hide();
                w->text->Show();
                task->result = ACT::kFinished;
            }
            break;
        case WindowEffectWipeAcross:
        case WindowEffectWipeDown: {
            const bool across = w->effect == WindowEffectWipeAcross;
            if (across)
                w->frame->SetPosition(static_cast<float>(s->x), w->frame->Position.y);
            else
                w->frame->SetPosition(w->frame->Position.x, static_cast<float>(s->y));
            w->frame->Sprite().SetBounds(&s->rect);
            w->Show();
            if (s->current != 0) {
                if (across)
                    WipeStep(s->rect.left, s->rect.right, s->x, s->current, -1);
                else
                    WipeStep(s->rect.top, s->rect.bottom, s->y, s->current, -1);
            } else {
                // The text is switched on again for the next showing. Bounds and position go back
                // after the window is hidden, so the full frame does not reappear.
                w->text->Show();
                w->Hide();
                w->frame->Sprite().SetBounds(&s->start);
                if (across)
                    w->frame->SetPosition(static_cast<float>(s->target), w->frame->Position.y);
                else
                    w->frame->SetPosition(w->frame->Position.x, static_cast<float>(s->target));
                task->result = ACT::kFinished;
            }
            break;
        }
        default:
            task->result = ACT::kFinished;
            break;
    }
}

// Both effect tasks: made and ticked by their own steps, their state freed
// when the task goes.
template <void (*Create)(ACT*), void (*Tick)(ACT*)>
int EffectTask(ACT* task, unsigned message) {
    switch (static_cast<ActMessage>(message)) {
        case ActMessage::Create:
            // Cleared before the step runs, as that may return without a state and Destroy deletes
            // whatever is stored here.
            task->work = nullptr;
            Create(task);
            break;
        case ActMessage::Tick:
            Tick(task);
            break;
        case ActMessage::Destroy:
            FreeState(task);
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace

int MessageWindowOpenTask(ACT* task, unsigned message, uintptr_t, uintptr_t) {
    return EffectTask<CreateOpen, TickOpen>(task, message);
}

int MessageWindowCloseTask(ACT* task, unsigned message, uintptr_t, uintptr_t) {
    return EffectTask<CreateClose, TickClose>(task, message);
}

// With a width of 640 and side margins of 20 and 30 the text layer is 590 wide and sits at x 20.
MessageWindow::MessageWindow(int32_t w, int32_t h, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    frame = new CanvasObject(w, h);
    DrawParams params;
    params.flags = DrawOpacity | DrawSourceAlpha;
    params.opacity = kFrameOpacity;
    frame->Sprite().SetDrawParams(&params, 1);
    // The fill is opaque black; the see-through look comes from the opacity parameter, which the
    // fades can therefore change without repainting.
    frame->Canvas().Fill(nullptr, kFrameColor);
    AddChild(frame);
    text = new TextLayer(w - left - right, h - top - bottom);
    text->SetPosition(static_cast<float>(left), static_cast<float>(top));
    text->SetCursor(0, 0);
    AddChild(text);
}

MessageWindow::~MessageWindow() = default;

// The task keeps a plain pointer to this window, so the window has to outlive it.
ACT* MessageWindow::MakeOpenACT() {
    return MakeACT(MessageWindowOpenTask, this);
}
ACT* MessageWindow::MakeCloseACT() {
    return MakeACT(MessageWindowCloseTask, this);
}

int MessageWindow::CloseWait() {
    // The guard gives the task back to the pool when a frame step throws.
    ActPtr task(MakeCloseACT());
    // Tested before the first update, since a hidden window or the effect none is finished at
    // creation. The second test leaves before another frame is spent.
    while (task->result != ACT::kFinished) {
        task->Update();
        if (task->result == ACT::kFinished) break;
        FrameStep();
    }
    return 0;
}
