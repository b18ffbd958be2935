#pragma once
#include <cstdint>

#include "scene/Matrix4.h"

// The one matrix that every drawing transform node points to. Groups change
// it in place while their children draw and restore it from the stack after.
// Main thread only.
extern Matrix4 CurrentMatrix;

// The stack of saved matrices, one entry per nested group being drawn. The
// program allocates it once with room for 128 entries.
inline constexpr int32_t kMatrixStackEntries = 128;

// Allocates count entries with depth 0, replacing any earlier stack; on
// failure there is no stack.
void AllocMatrixStack(int32_t count);
void FreeMatrixStack();

// Copies the matrix into the entry at the depth and deepens the stack. Throws
// an ExceptionHandle when the stack is full or was never allocated.
void PushMatrix(const Matrix4& matrix);
// Takes the top entry off into the matrix. Throws an ExceptionHandle when the
// stack is empty.
void PopMatrix(Matrix4& matrix);

int32_t MatrixStackDepth();
int32_t MatrixStackCapacity();

// Pushes CurrentMatrix for the life of the object and pops it back into
// CurrentMatrix at the end, also when a call in between throws. A push that
// throws leaves nothing to pop.
class ScopedMatrixPush {
public:
    ScopedMatrixPush() : depth_(MatrixStackDepth()) { PushMatrix(CurrentMatrix); }
    ~ScopedMatrixPush() {
        if (MatrixStackDepth() > depth_) PopMatrix(CurrentMatrix);
    }
    ScopedMatrixPush(const ScopedMatrixPush&) = delete;
    ScopedMatrixPush& operator=(const ScopedMatrixPush&) = delete;

private:
    int32_t depth_;
};
