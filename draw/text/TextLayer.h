#pragma once
#include <cstdint>

#include "draw/display/CanvasObject.h"
#include "draw/text/TextWriter.h"

struct ACT;
class DibSurface;

// What the click wait needs from the game: the system picture its cursor
// frames come from, and the voice channel queries (null: no voice).
struct ClickWaitHooks {
    DibSurface* picture = nullptr;
    int (*isChannelPlaying)(int channel) = nullptr;
    void (*stopChannel)(int channel) = nullptr;
};
void SetClickWaitHooks(const ClickWaitHooks& hooks);
const ClickWaitHooks& GetClickWaitHooks();

// The two sets of four 16 x 16 cursor frames in the system picture.
extern const RECT ClickCursorFrames[2][4];

// The surface message text is typed on: a transparent 32-bit canvas of the
// text area's size, drawn through its alpha, typed into with a TextStyle and
// its own font (antialiased).
class TextLayer : public SurfaceTextWriter, public CanvasObject {
public:
    TextLayer(int32_t w, int32_t h);
    ~TextLayer() override;

    int32_t Width() override;
    int32_t Height() override;
    // Both the writer's and the scene node's: hide or show the layer.
    void Hide() override;
    void Show() override;
    uint32_t RunClickWait(int cursorSet, int channel) override;
    // The click wait as an unattached task (see ClickWaitTask); the caller
    // updates it once a frame until its result is -1, then destroys it.
    ACT* CreateClickWaitTask(int cursorSet, int channel);

protected:
    DibSurface& TextSurface() override { return Canvas(); }
    void TextChanged(const RECT* rect) override;
};

// The click wait's task procedure; its result is the phase: 0 waiting, 1
// auto-advance countdown, 2 finishing, -1 finished.
int ClickWaitTask(ACT* task, unsigned message, uintptr_t arg1, uintptr_t arg2);
