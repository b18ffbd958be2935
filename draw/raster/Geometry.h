#pragma once
// The drawing code shares the scene tree's RECT and POINT: a rectangle of
// pixels has exclusive right and bottom, and a source rectangle whose right
// is less than its left (or bottom less than top) is mirrored on that axis.
#include "scene/Geometry.h"
