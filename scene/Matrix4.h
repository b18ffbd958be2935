#pragma once
#include <cstdint>

#include "scene/Geometry.h"

struct Vec3 {
    float x;
    float y;
    float z;
};

// A 4 x 4 float matrix, m[row][column]. Points are row vectors multiplied from
// the left, so row 3 holds the translation. Angles are 16-bit: 65536 units make
// a full turn (only the low 16 bits of an angle count).
//
// Every operation changes the matrix in place, applying its transform before
// the ones already in the matrix (it acts on the points first).
struct Matrix4 {
    float m[4][4];

    static constexpr Matrix4 Identity() { return Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
    void SetIdentity() { *this = Identity(); }

    // row 3 += x * row 0 + y * row 1 + z * row 2
    void Translate(float x, float y, float z);
    void TranslateBy(const Vec3& v) { Translate(v.x, v.y, v.z); }
    void RotateX(int32_t angle);
    void RotateY(int32_t angle);
    void RotateZ(int32_t angle);
    // RotateY (y), then RotateX (x), then RotateZ (z).
    void RotateYXZ(int32_t x, int32_t y, int32_t z);
    // Multiplies columns 0, 1, 2 of rows 0, 1, 2 by x, y, z; row 3 stays.
    void Scale(float x, float y, float z);
    void ScaleBy(const Vec3& v) { Scale(v.x, v.y, v.z); }

    // The point's x and y after the matrix, truncated toward zero and clamped
    // to 16 bits.
    Point16 TransformPoint(float x, float y, float z) const;

    bool operator==(const Matrix4&) const = default;
};

// Radians of a 16-bit angle.
float AngleToRadians(int32_t angle);
