/*
 * Keeps the current drawing matrix and a fixed-capacity stack of saved copies. AllocMatrixStack
 * must succeed before the first push; the depth is both the number of saved entries and the index
 * of the next free one.
 */
#include "scene/MatrixStack.h"

#include <memory>
#include <new>

#include "foundation/ExceptionHandle.h"

Matrix4 CurrentMatrix = Matrix4::Identity();

namespace {
std::unique_ptr<Matrix4[]> gEntries;
int32_t gCapacity = 0;
int32_t gDepth = 0;
}  // namespace

void AllocMatrixStack(int32_t count) {
    FreeMatrixStack();
    if (count <= 0) return;
    // A failed allocation gives null here, so the capacity stays 0 and a later push throws.
    gEntries.reset(new (std::nothrow) Matrix4[count]);
    if (gEntries) gCapacity = count;
}

void FreeMatrixStack() {
    gEntries.reset();
    gCapacity = 0;
    gDepth = 0;
}

void PushMatrix(const Matrix4& matrix) {
    if (!gEntries) ORVELLA_THROW("The matrix stack is not allocated.");
    if (gDepth >= gCapacity) ORVELLA_THROW("Matrix stack overflow: groups nested deeper than %d levels.", gCapacity);
    gEntries[gDepth++] = matrix;
}

void PopMatrix(Matrix4& matrix) {
    if (gDepth <= 0) ORVELLA_THROW("Matrix stack underflow: pop without a matching push.");
    matrix = gEntries[--gDepth];
}

int32_t MatrixStackDepth() {
    return gDepth;
}
int32_t MatrixStackCapacity() {
    return gCapacity;
}
