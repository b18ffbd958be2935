#pragma once
#include "draw/display/DisplaySprite.h"
#include "draw/display/SpriteObject.h"
#include "draw/surface/DibSurface.h"

// Shows a picture, or a rectangle of one, from a surface it does not own.
class PictureObject : public SpriteObject {
public:
    // rect null = the whole surface.
    PictureObject(DibSurface* surface, const RECT* rect);
    ~PictureObject() override;

    DisplaySprite& Sprite() override { return sprite_; }

private:
    DisplaySprite sprite_;
};
