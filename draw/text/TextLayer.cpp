/*
 * Provides the canvas that message text is typed on and the wait for the player's click. The wait
 * is a task whose result doubles as its phase: it animates a cursor while it watches keys and
 * voice, may count down an automatic advance, and uses one more tick to stop the voice and hide
 * the cursor. RunClickWait drives it through frame steps and fetches the keys before the task
 * goes. The installed hooks are shared by all waits.
 */
#include "draw/text/TextLayer.h"

#include "draw/display/PictureObject.h"
#include "foundation/ACT.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "host/Clock.h"
#include "scene/SceneParent.h"

namespace {

ClickWaitHooks clickWaitHooks;

constexpr uint32_t kFrameMs = 100;
constexpr uint32_t kAdvanceSet = 0x38000;  // right button and Shift keys
constexpr uint32_t kClickSet = 0x4030;     // left button, Enter, Esc

struct ClickWaitState {
    int frameIndex = 0;
    PictureObject* cursor = nullptr;
    const RECT* frames = nullptr;
    // Set when the channel was already playing at the start; otherwise the voice has no part in
    // the wait.
    int voicePlaying = 0;
    int channel = -1;
    // The last cursor step while waiting, then the start of the countdown.
    uint32_t lastTime = 0;
    int32_t autoDelay = 0;
    // The keys reported to the caller, 0 when the end of the voice closed the wait.
    uint32_t resultBits = 0;
};

bool ChannelPlaying(int channel) {
    return clickWaitHooks.isChannelPlaying && clickWaitHooks.isChannelPlaying(channel) != 0;
}

}  // namespace

const RECT ClickCursorFrames[2][4] = {
    {{0, 16, 16, 32}, {16, 16, 32, 32}, {32, 16, 48, 32}, {48, 16, 64, 32}},
    {{64, 16, 80, 32}, {80, 16, 96, 32}, {96, 16, 112, 32}, {112, 16, 128, 32}},
};

void SetClickWaitHooks(const ClickWaitHooks& hooks) {
    clickWaitHooks = hooks;
}
const ClickWaitHooks& GetClickWaitHooks() {
    return clickWaitHooks;
}

TextLayer::TextLayer(int32_t w, int32_t h) : SurfaceTextWriter(w, h), CanvasObject(w, h) {
    DrawParams params;
    params.flags = DrawSourceAlpha;
    Sprite().SetDrawParams(&params, 1);
    Canvas().FillRect(0, 0, w, h, 0);
    Canvas().SetAntialias(1);
}

// The font goes with the writer part, after the canvas has let go of it.
TextLayer::~TextLayer() {
    Canvas().SetFont(nullptr);
}

int32_t TextLayer::Width() {
    const RECT& b = Sprite().Bounds();
    return b.right - b.left;
}

int32_t TextLayer::Height() {
    const RECT& b = Sprite().Bounds();
    return b.bottom - b.top;
}

void TextLayer::Hide() {
    // Naming the base picks the scene node's version and keeps this override from calling itself.
    SceneNode::Hide();
}
void TextLayer::Show() {
    SceneNode::Show();
}

void TextLayer::TextChanged(const RECT* rect) {
    Sprite().Invalidate(rect);
}

int ClickWaitTask(ACT* task, unsigned message, uintptr_t arg1, uintptr_t arg2) {
    auto* s = static_cast<ClickWaitState*>(task->work);
    switch (static_cast<ActMessage>(message)) {
        case ActMessage::Create:
            task->work = nullptr;
            task->result = 0;
            return 1;
        case ActMessage::Destroy:
            if (s) {
                if (s->cursor) s->cursor->Destroy();
                delete s;
                task->work = nullptr;
            }
            return 1;
        case ActMessage::GetResult:
            if (arg1 == 0 && arg2) *reinterpret_cast<uint32_t*>(arg2) = s ? s->resultBits : 0;
            return 1;
        case ActMessage::Tick:
            break;
        default:
            return 1;
    }
    // The state is attached after the task is made, so a tick without one does nothing.
    if (!s) return 1;
    const uint32_t now = host::Milliseconds();
    switch (task->result) {
        case 0:
            // The unsigned difference stays right when the clock wraps: 50 - 4294967246 gives 100.
            if (now - s->lastTime >= kFrameMs) {
                s->lastTime = now;
                if (s->cursor) s->cursor->Sprite().SetBounds(&s->frames[s->frameIndex]);
                s->frameIndex = (s->frameIndex + 1) % 4;
            }
            s->resultBits = InputState.Pressed;
            if (s->autoDelay == 0) s->resultBits &= ~kAdvanceSet;
            // The end of the voice comes first, so a click in the same tick is reported as 0.
            if (s->voicePlaying && !ChannelPlaying(s->channel)) {
                s->resultBits = 0;
                task->result = 2;
            } else if (s->resultBits & kClickSet) {
                task->result = 2;
            } else if (s->autoDelay != 0 && (InputState.Held & kAdvanceSet)) {
                s->lastTime = now;
                task->result = 1;
            }
            break;
        case 1:
            // Keys and voice are not looked at during the countdown; the reported bits stay those
            // of the tick that began it.
            if (s->autoDelay >= 0 && now - s->lastTime >= static_cast<uint32_t>(s->autoDelay)) task->result = 2;
            break;
        case 2:
            if (s->voicePlaying && clickWaitHooks.stopChannel) clickWaitHooks.stopChannel(s->channel);
            if (s->cursor) s->cursor->Hide();
            task->result = ACT::kFinished;
            break;
        default:
            break;
    }
    return 1;
}

ACT* TextLayer::CreateClickWaitTask(int cursorSet, int channel) {
    ActPtr task(MakeACT(ClickWaitTask, this));
    auto* s = new ClickWaitState;
    // Attached before the cursor is built, so the Destroy message can reach the state from here
    // on.
    task->work = s;
    s->frames = ClickCursorFrames[cursorSet == 1 ? 1 : 0];
    s->cursor = new PictureObject(clickWaitHooks.picture, &s->frames[0]);
    // The cursor becomes a sibling of the layer, which is why the layer's own position is added to
    // reach its bottom right corner.
    if (SceneParent* parent = GetParent()) parent->AddChild(s->cursor);
    s->cursor->SetPosition(Position.x + static_cast<float>(Width()), Position.y + static_cast<float>(Height()));
    DrawParams params;
    params.flags = DrawSourceAlpha;
    s->cursor->Sprite().SetDrawParams(&params, 1);
    s->autoDelay = autoDelay;
    s->channel = channel;
    s->voicePlaying = channel != -1 && ChannelPlaying(channel) ? 1 : 0;
    s->lastTime = host::Milliseconds();
    return task.release();
}

uint32_t TextLayer::RunClickWait(int cursorSet, int channel) {
    // The guard gives the task back to the pool when a frame step throws.
    ActPtr task(CreateClickWaitTask(cursorSet, channel));
    while (task->result != ACT::kFinished) {
        task->Update();
        if (task->result == ACT::kFinished) break;
        FrameStep();
    }
    uint32_t bits = 0;
    // The bits live in the task's state and have to be read while the guard still holds the task.
    task->Send(ActMessage::GetResult, 0, reinterpret_cast<uintptr_t>(&bits));
    return bits;
}
