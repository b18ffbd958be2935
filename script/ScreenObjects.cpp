/*
 * Loads, places and fades the pictures of the sprite-drawn screens. AddPicture returns the owner
 * of the object it puts under the parent, so the caller must keep that handle for as long as the
 * picture should stay. FadeSprites runs its own frame steps and returns only when the fade is
 * over.
 */
#include "script/ScreenObjects.h"

#include "draw/surface/DibSurface.h"
#include "foundation/FrameStep.h"
#include "foundation/InputState.h"
#include "main/state/DataSources.h"
#include "scene/SceneParent.h"
#include "script/PicturesByName.h"

std::unique_ptr<DibSurface> LoadScreenPicture(const char* name) {
    return LoadSurfaceByName(ScriptSource, name, 0, 0, nullptr);
}

NodeOwner<PictureObject> AddPicture(SceneParent& parent, DibSurface* picture, const RECT* source, int32_t x, int32_t y,
                                    const DrawParams* look) {
    NodeOwner<PictureObject> object(new PictureObject(picture, source));
    object->SetPosition(static_cast<float>(x), static_cast<float>(y));
    if (look) object->Sprite().SetDrawParams(look, 1);
    parent.AddChild(object.get());
    return object;
}

void SetOpacity(DisplaySprite& sprite, int32_t opacity, uint32_t flags) {
    DrawParams params;
    // A caller may pass just an extra flag such as DrawSourceAlpha; the opacity bit is added
    // regardless.
    params.flags = flags | DrawOpacity;
    params.opacity = opacity;
    sprite.SetDrawParams(&params, 1);
}

namespace {

void SetOpacities(std::span<DisplaySprite* const> sprites, int32_t opacity) {
    for (DisplaySprite* sprite : sprites) SetOpacity(*sprite, opacity);
}

}  // namespace

void FadeSprites(std::span<DisplaySprite* const> sprites, int32_t from, int32_t step, int32_t to, FadeClick click) {
    for (int32_t opacity = from;; opacity += step) {
        const bool last = step > 0 ? opacity >= to : opacity <= to;
        // An overshoot is pulled back: from 0 by 20 to 255, the value after 240 is 260 and is
        // drawn as 255.
        if (last) opacity = to;
        SetOpacities(sprites, opacity);
        FrameStep();
        if (click == FadeClick::Cuts && (InputState.Pressed & InputBit::MouseLeft)) {
            SetOpacities(sprites, to);
            FrameStep();
            return;
        }
        if (last) return;
    }
}
