/*
 * Builds row-vector transforms in place. Translate and the rotations combine rows, so they act on
 * a point before what the matrix already holds, while Scale works on columns. TransformPoint reads
 * the result without dividing by a fourth coordinate.
 */
#include "scene/Matrix4.h"

#include <cmath>

float AngleToRadians(int32_t angle) {
    // The mask wraps negative angles into one turn: -16384 becomes 49152, three quarters of a
    // turn.
    return static_cast<float>(static_cast<uint32_t>(angle) & 0xFFFFu) * 3.1415927f * 0.000030517578125f;
}

void Matrix4::Translate(float x, float y, float z) {
    for (int j = 0; j < 4; ++j) m[3][j] += x * m[0][j] + y * m[1][j] + z * m[2][j];
}

// Turns rows a and b by the angle: a, b = a*c + b*s, b*c - a*s.
static void RotateRows(float (&m)[4][4], int a, int b, float c, float s) {
    for (int j = 0; j < 4; ++j) {
        // Both old values are read first, because each new row needs the other one unchanged.
        const float ra = m[a][j];
        const float rb = m[b][j];
        m[a][j] = ra * c + rb * s;
        m[b][j] = rb * c - ra * s;
    }
}

void Matrix4::RotateX(int32_t angle) {
    const float a = AngleToRadians(angle);
    RotateRows(m, 1, 2, std::cos(a), std::sin(a));
}

void Matrix4::RotateY(int32_t angle) {
    // row0, row2 = row0*c - row2*s, row2*c + row0*s: the X/Z turn with -s.
    const float a = AngleToRadians(angle);
    RotateRows(m, 0, 2, std::cos(a), -std::sin(a));
}

void Matrix4::RotateZ(int32_t angle) {
    const float a = AngleToRadians(angle);
    RotateRows(m, 0, 1, std::cos(a), std::sin(a));
}

void Matrix4::RotateYXZ(int32_t x, int32_t y, int32_t z) {
    // RotateZ comes last, so the z turn acts on a point first.
    RotateY(y);
    RotateX(x);
    RotateZ(z);
}

void Matrix4::Scale(float x, float y, float z) {
    for (int i = 0; i < 3; ++i) {
        m[i][0] *= x;
        m[i][1] *= y;
        m[i][2] *= z;
    }
}

Point16 Matrix4::TransformPoint(float x, float y, float z) const {
    const float px = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    const float py = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    return Point16{TruncateToInt16(px), TruncateToInt16(py)};
}
