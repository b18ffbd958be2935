#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "draw/display/PictureObject.h"
#include "draw/raster/DrawParams.h"
#include "scene/SceneNode.h"

class DibSurface;
class SceneParent;

// The parts the sprite-drawn modal screens are made of. Each screen adds its
// objects to RootObject, so they are drawn above everything already there,
// and owns them: they go away on every way out of the screen, a script
// request or an error included, and RootObject is left as the screen found it.

// A picture of the screens' own from the script source (not optional; the
// screens' pictures are not story pictures). Throws the loader's error.
std::unique_ptr<DibSurface> LoadScreenPicture(const char* name);

// A rectangle of a picture (null: all of it) shown with its top-left corner
// at (x, y), added last to parent.
NodeOwner<PictureObject> AddPicture(SceneParent& parent, DibSurface* picture, const RECT* source, int32_t x, int32_t y,
                                    const DrawParams* look = nullptr);

// The sprite drawn at that opacity, with the other flags given.
void SetOpacity(DisplaySprite& sprite, int32_t opacity, uint32_t flags = DrawOpacity);

// How a fade answers a left click.
enum class FadeClick { Ignored, Cuts };

// Runs the opacities of a fade, one frame step each, on every sprite: from
// `from` by `step` while it stays short of `to`, then `to` itself (0, 17, 34
// .. 255 is FadeSprites(s, 0, 17, 255)). A fade that a click cuts shows `to`
// at once in one more frame, so that the click is over when the fade returns.
void FadeSprites(std::span<DisplaySprite* const> sprites, int32_t from, int32_t step, int32_t to,
                 FadeClick click = FadeClick::Ignored);
