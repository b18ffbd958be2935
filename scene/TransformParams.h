#pragma once
#include "scene/Matrix4.h"

// A placement summed from the root down to a node: positions, pivots and
// angles add up, scales multiply. Angles are in 16-bit units, held as floats.
struct TransformParams {
    Vec3 Position;
    Vec3 Pivot;
    Vec3 Scale;
    Vec3 Rotation;
    Vec3 PreRotation;

    // All 0, with scale 1, 1, 1.
    void Reset() { *this = Identity(); }
    static constexpr TransformParams Identity() {
        return TransformParams{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}};
    }
};
static_assert(sizeof(TransformParams) == 15 * sizeof(float));
