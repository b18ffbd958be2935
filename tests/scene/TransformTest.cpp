/*
 * Checks the matrix, geometry and scene-node code, from single matrix operations up to drawing and
 * hit testing through nested groups. Row 3 of a matrix holds its translation, and each new
 * operation acts on a point before what the matrix already holds; the expected rows all follow
 * from that. The fixture tests share two globals, CurrentMatrix and the matrix stack, which a
 * group's Draw changes for its children and must put back even when an exception passes through.
 * Small node classes and callbacks between the tests record what a walk did, and the tests compare
 * those records afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "SceneTestNodes.h"
#include "foundation/ExceptionHandle.h"
#include "scene/Geometry.h"
#include "scene/Matrix4.h"
#include "scene/MatrixStack.h"
#include "scene/TransformGroup.h"
#include "scene/TransformNode.h"
#include "scene/TransformParams.h"

namespace {

// The tolerance is absolute and lets a cosine that is not quite zero pass. From 16 upward
// neighbouring floats lie further apart than 1e-6, so for a value such as 1015 the check amounts
// to exact equality.
void ExpectRow(const Matrix4& m, int row, float a, float b, float c, float d) {
    const float expected[4] = {a, b, c, d};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[row][j], expected[j], 1e-6f) << "row " << row << " column " << j;
}

// Every test starts with an identity CurrentMatrix and an empty stack of the
// program's size, and leaves them so.
class Transform : public ::testing::Test {
protected:
    void SetUp() override {
        AllocMatrixStack(kMatrixStackEntries);
        CurrentMatrix = Matrix4::Identity();
    }
    void TearDown() override {
        // One test frees the stack itself before this runs, so freeing twice has to stay harmless.
        FreeMatrixStack();
        CurrentMatrix = Matrix4::Identity();
    }
};

}  // namespace

// A full turn is 65536 units, so 16384 is a quarter. For z, row 0 becomes (0, 1, 0) and row 1
// becomes (-1, 0, 0): a point on the x axis moves to the y axis.
TEST(Matrix4, QuarterTurns) {
    struct Case {
        const char* axis;
        // A pointer to member lets one loop run the three rotations through the same checks.
        void (Matrix4::*rotate)(int32_t);
        int rowA, rowB;  // the two rows the turn mixes
        float a[4], b[4];
    };
    const Case cases[] = {
        {"z", &Matrix4::RotateZ, 0, 1, {0, 1, 0, 0}, {-1, 0, 0, 0}},
        {"x", &Matrix4::RotateX, 1, 2, {0, 0, 1, 0}, {0, -1, 0, 0}},
        {"y", &Matrix4::RotateY, 0, 2, {0, 0, -1, 0}, {1, 0, 0, 0}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.axis);
        Matrix4 m = Matrix4::Identity();
        (m.*tc.rotate)(16384);
        ExpectRow(m, tc.rowA, tc.a[0], tc.a[1], tc.a[2], tc.a[3]);
        ExpectRow(m, tc.rowB, tc.b[0], tc.b[1], tc.b[2], tc.b[3]);
        // A rotation must leave the translation row alone.
        ExpectRow(m, 3, 0, 0, 0, 1);

        // Only the low 16 bits of an angle count.
        for (int32_t angle : {65536 + 16384, -65536 + 16384}) {
            // 81920 and -49152 both have 16384 in their low 16 bits. The result is compared with
            // == and not within ExpectRow's tolerance, so the wrapped angle has to give the same
            // matrix as the plain one.
            Matrix4 wrapped = Matrix4::Identity();
            (wrapped.*tc.rotate)(angle);
            EXPECT_EQ(wrapped, m);
        }
    }
}

TEST(Matrix4, RotateYXZAppliesYThenXThenZ) {
    Matrix4 combined = Matrix4::Identity();
    // The arguments come in the order x, y, z although Y is applied first. Rotations do not
    // commute, so three different angles make a wrong order or a swapped argument show.
    combined.RotateYXZ(1000, 2000, 3000);
    Matrix4 stepwise = Matrix4::Identity();
    stepwise.RotateY(2000);
    stepwise.RotateX(1000);
    stepwise.RotateZ(3000);
    EXPECT_EQ(combined, stepwise);
}

TEST(Matrix4, TranslateAddsRowsIntoRowThree) {
    Matrix4 m = Matrix4::Identity();
    m.Scale(2, 3, 4);
    // Row 3 gains 5 times row 0, 6 times row 1 and 7 times row 2. With the scale already in those
    // rows that gives 10, 18 and 28.
    m.Translate(5, 6, 7);
    ExpectRow(m, 3, 10, 18, 28, 1);
    // The Vec3 form adds to what is there: 10 + 2 = 12 and 18 + 3 = 21, while z stays at 28.
    m.TranslateBy(Vec3{1, 1, 0});
    ExpectRow(m, 3, 12, 21, 28, 1);
}

TEST(Matrix4, ScaleKeepsTheTranslation) {
    Matrix4 m = Matrix4::Identity();
    m.Translate(30, 40, 0);
    // Scaling multiplies rows 0 to 2 and leaves row 3, so the offset of (30, 40) is not scaled.
    // Doing it the other way round, scale first, would scale the offset.
    m.Scale(2, 3, 4);
    ExpectRow(m, 0, 2, 0, 0, 0);
    ExpectRow(m, 1, 0, 3, 0, 0);
    ExpectRow(m, 2, 0, 0, 4, 0);
    ExpectRow(m, 3, 30, 40, 0, 1);
    // Scales multiply: row 0 goes from 2 to 2 * 0.5 = 1.
    m.ScaleBy(Vec3{0.5f, 1, 1});
    ExpectRow(m, 0, 1, 0, 0, 0);
}

TEST(Matrix4, TransformPointTruncatesTowardZeroAndClamps) {
    struct Case {
        float x, y;
        int16_t ex, ey;
    };
    // Rounding down would turn -1.5 into -2, so the cases pin truncation toward zero. 32767.9
    // still fits after truncation, 40000 has to clamp, and 3e9 is beyond even a 32-bit integer,
    // where a plain cast would be undefined.
    const Case cases[] = {
        {-1.5f, 2.7f, -1, 2},           {0.99f, -0.99f, 0, 0},        {32767.9f, -32768.9f, 32767, -32768},
        {40000, -40000, 32767, -32768}, {3e9f, -3e9f, 32767, -32768},
    };
    const Matrix4 identity = Matrix4::Identity();
    for (const Case& tc : cases) {
        const Point16 p = identity.TransformPoint(tc.x, tc.y, 0);
        EXPECT_EQ(p.x, tc.ex) << tc.x;
        EXPECT_EQ(p.y, tc.ey) << tc.y;
    }

    // The scale was applied last, so it acts on the point first: 3 * 2 + 100 = 106 and 4 * 2 + 50
    // = 58.
    Matrix4 m = Matrix4::Identity();
    m.Translate(100, 50, 0);
    m.Scale(2, 2, 1);
    const Point16 p = m.TransformPoint(3, 4, 0);
    EXPECT_EQ(p.x, 106);
    EXPECT_EQ(p.y, 58);
}

// Casting an infinity or a NaN to an integer is undefined in C++, so these have to be caught
// before the cast. Infinities clamp to the nearer limit, and a NaN, which has no nearer limit,
// gives 0.
TEST(Geometry, TruncateToInt16Clamps) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(TruncateToInt16(-2.9f), -2);
    EXPECT_EQ(TruncateToInt16(inf), INT16_MAX);
    EXPECT_EQ(TruncateToInt16(-inf), INT16_MIN);
    EXPECT_EQ(TruncateToInt16(std::nanf("")), 0);
}

TEST(Geometry, TruncateToInt32Clamps) {
    EXPECT_EQ(TruncateToInt32(-7.9f), -7);
    EXPECT_EQ(TruncateToInt32(7.9f), 7);
    EXPECT_EQ(TruncateToInt32(3e9f), INT32_MAX);
    EXPECT_EQ(TruncateToInt32(-3e9f), INT32_MIN);
    // This is the largest float below 2^31, so it must come through unclamped. INT32_MAX itself
    // has no exact float and rounds up to 2^31, which makes the upper limit easy to get wrong.
    EXPECT_EQ(TruncateToInt32(2147483520.0f), 2147483520);
    EXPECT_EQ(TruncateToInt32(std::nanf("")), 0);
}

TEST(TransformParams, ResetIsZeroWithUnitScale) {
    TransformParams p;
    // Filling the object with a non-zero pattern first makes a field that Reset misses show up.
    std::memset(&p, 0x7F, sizeof p);
    p.Reset();
    // Five triples in memory order, the third being the scale. The comparison is bitwise over all
    // 15 values, so it pins the layout of the structure as well as the values.
    const float expected[15] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&p, expected, sizeof expected), 0);
}

TEST_F(Transform, NewNodeHasTheDefaultPlacement) {
    NodeOwner<TransformGroup> group(new TransformGroup);
    EXPECT_EQ(group->UpdateCallback, nullptr);
    // The rotation and pre-rotation bits are off, so setting angles on a new node changes nothing
    // until the matching bit is set as well.
    EXPECT_EQ(group->TransformFlags, TransformBit::Pivot | TransformBit::Scale);
    EXPECT_EQ(group->Scale.x, 1);
    EXPECT_EQ(group->Scale.y, 1);
    EXPECT_EQ(group->Scale.z, 1);
    EXPECT_EQ(group->Position.x, 0);
    EXPECT_EQ(group->Rotation.z, 0);
    EXPECT_EQ(group->Width, 0);
    EXPECT_EQ(group->Height, 0);
    EXPECT_TRUE(group->IsShown());
}

// The pivot is the point of the node that lands on its position, so the origin moves to 100 - 10 =
// 90 and 50 - 10 = 40.
TEST_F(Transform, ApplyLocalTransformWithPivot) {
    TransformNode node;
    node.Position = {100, 50, 0};
    node.Pivot = {10, 10, 0};
    Matrix4 m = Matrix4::Identity();
    node.ApplyLocalTransform(m);
    ExpectRow(m, 0, 1, 0, 0, 0);
    ExpectRow(m, 1, 0, 1, 0, 0);
    ExpectRow(m, 3, 90, 40, 0, 1);

    // Without the pivot flag the pivot is ignored.
    node.TransformFlags = TransformBit::Scale;
    // ApplyLocalTransform multiplies onto the matrix it is given, so each measurement has to begin
    // from a fresh identity.
    m = Matrix4::Identity();
    node.ApplyLocalTransform(m);
    ExpectRow(m, 3, 100, 50, 0, 1);
}

TEST_F(Transform, RotationTurnsAboutThePivot) {
    TransformNode node;
    node.Position = {100, 50, 0};
    node.Pivot = {10, 0, 0};
    node.Rotation = {0, 0, 16384};
    node.TransformFlags = TransformBit::Pivot | TransformBit::Rotation;
    Matrix4 m = Matrix4::Identity();
    node.ApplyLocalTransform(m);
    // The pivot lands on the position; a point right of it turns to below it.
    const Point16 pivot = m.TransformPoint(10, 0, 0);
    EXPECT_EQ(pivot.x, 100);
    EXPECT_EQ(pivot.y, 50);
    // (20, 0) less the pivot is (10, 0), the quarter turn makes it (0, 10), and adding the
    // position gives (100, 60).
    const Point16 turned = m.TransformPoint(20, 0, 0);
    EXPECT_EQ(turned.x, 100);
    EXPECT_EQ(turned.y, 60);

    // Without the rotation flag the angles are ignored.
    node.TransformFlags = TransformBit::Pivot;
    m = Matrix4::Identity();
    node.ApplyLocalTransform(m);
    const Point16 straight = m.TransformPoint(20, 0, 0);
    // Without the turn, 20 - 10 + 100 = 110.
    EXPECT_EQ(straight.x, 110);
    EXPECT_EQ(straight.y, 50);
}

// The pre-rotation has its own angles and its own flag. It goes into the matrix ahead of the
// translation and so turns the position too, whereas Rotation goes in after it and leaves the
// position where it is.
TEST_F(Transform, PreRotationComesBeforeTheTranslation) {
    TransformNode node;
    node.Position = {10, 0, 0};
    node.PreRotation = {0, 0, 16384};
    node.TransformFlags = TransformBit::PreRotation;
    Matrix4 m = Matrix4::Identity();
    node.ApplyLocalTransform(m);
    // The position itself is turned: (10, 0) moves the origin to (0, 10).
    const Point16 origin = m.TransformPoint(0, 0, 0);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 10);
}

TEST_F(Transform, ScaleAboutThePivot) {
    TransformNode node;
    node.Position = {50, 50, 0};
    node.Pivot = {10, 10, 0};
    node.Scale = {2, 3, 1};
    Matrix4 m = Matrix4::Identity();
    node.ApplyLocalTransform(m);
    ExpectRow(m, 0, 2, 0, 0, 0);
    ExpectRow(m, 1, 0, 3, 0, 0);
    // The pivot is scaled before it is taken off the position: 50 - 2 * 10 = 30 and 50 - 3 * 10 =
    // 20. The default flags already cover pivot and scale.
    ExpectRow(m, 3, 30, 20, 0, 1);
}

// Each call adds the node's placement to what the parameters hold and multiplies the scale into
// theirs. After two calls the x scale is 3 * 2 * 2 = 12, the y scale 4 * 0.5 * 0.5 = 1, and the z
// angle 30 + 30 = 60.
TEST_F(Transform, AccumulateAddsPlacementsAndMultipliesScales) {
    TransformNode node;
    node.Position = {1, 2, 0};
    node.Pivot = {3, 4, 0};
    node.Scale = {2, 0.5f, 1};
    node.Rotation = {10, 20, 30};
    node.PreRotation = {-1, -2, -3};
    node.TransformFlags = 0;  // not looked at
    TransformParams p;
    // Reset is needed because AccumulateTransform builds on the existing values and does not set
    // them.
    p.Reset();
    p.Scale = {3, 4, 5};
    node.AccumulateTransform(p);
    node.AccumulateTransform(p);
    EXPECT_EQ(p.Position.x, 2);
    EXPECT_EQ(p.Position.y, 4);
    EXPECT_EQ(p.Pivot.y, 8);
    EXPECT_EQ(p.Scale.x, 12);
    EXPECT_EQ(p.Scale.y, 1);
    EXPECT_EQ(p.Scale.z, 5);
    EXPECT_EQ(p.Rotation.z, 60);
    EXPECT_EQ(p.PreRotation.x, -2);
}

TEST_F(Transform, ScreenRectOfAGroupUnderTheRoot) {
    NodeOwner<TransformGroup> root(new TransformGroup);
    TransformGroup* group = new TransformGroup;
    root->AddChild(group);
    group->SetPosition(20, 30);
    group->Width = 100;
    group->Height = 50;
    RECT r{};
    group->GetScreenRect(r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.bottom, 80);

    // A scaled and moved root moves the origin and scales the size.
    root->Position = {10, 0, 0};
    root->Scale = {2, 2, 1};
    // Left is 10 + 2 * 20 = 50 and top 2 * 30 = 60. The size doubles to 200 by 100, which puts the
    // right edge at 250 and the bottom at 160.
    group->GetScreenRect(r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 250);
    EXPECT_EQ(r.bottom, 160);

    // A plain node has no rectangle of its own.
    TransformNode node;
    // Four different values, so a write into the rectangle would be noticed.
    RECT untouched{1, 2, 3, 4};
    node.GetScreenRect(untouched);
    EXPECT_EQ(untouched.right, 3);
}

TEST_F(Transform, LocalAndScreenCoordinates) {
    NodeOwner<TransformGroup> root(new TransformGroup);
    TransformGroup* group = new TransformGroup;
    root->AddChild(group);
    group->SetPositionInt(POINT{20, 30});
    TransformNode* leaf = new TransformNode;
    group->AddChild(leaf);
    leaf->SetPosition(7.9f, 8.2f);

    POINT points[2] = {{1, 2}, {-5, 0}};
    // Points are converted in place. The leaf contributes (7, 8) and the group (20, 30), so (1, 2)
    // becomes (28, 40).
    leaf->LocalToScreen(points, 2);
    EXPECT_EQ(points[0].x, 28);
    EXPECT_EQ(points[0].y, 40);
    EXPECT_EQ(points[1].x, 22);
    EXPECT_EQ(points[1].y, 38);
    // The way back is exact because the fraction of a position is dropped before it is subtracted:
    // 28 - 20 - 7 = 1. Subtracting 7.9 would leave 0.1 and truncate to 0.
    leaf->ScreenToLocal(points, 2);
    EXPECT_EQ(points[0].x, 1);
    EXPECT_EQ(points[0].y, 2);
    EXPECT_EQ(points[1].x, -5);

    RECT r{0, 0, 10, 5};
    // Both corners move by the same (27, 38), so the size of 10 by 5 is kept.
    leaf->LocalToScreenRect(r);
    EXPECT_EQ(r.left, 27);
    EXPECT_EQ(r.top, 38);
    EXPECT_EQ(r.right, 37);
    EXPECT_EQ(r.bottom, 43);
    leaf->ScreenToLocalRect(r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 5);

    // A detached node maps by its own position alone.
    TransformNode alone;
    alone.SetPosition(3, 4);
    POINT p{0, 0};
    alone.LocalToScreen(&p, 1);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
}

namespace {
// A node with its own SetPosition, hooked to SetPositionInt the way such
// classes do it.
class MovingNode : public TransformNode {
public:
    // Sends the integer form through the virtual SetPosition, so that a move made either way is
    // counted.
    void SetPositionInt(POINT point) override { SetPositionIntVirtual(point); }
    void SetPosition(float x, float y) override {
        ++moves;
        // The count alone would lose the move: the base class is what stores the position.
        TransformNode::SetPosition(x, y);
    }
    int moves = 0;
};
}  // namespace

TEST_F(Transform, SetPositionIntVirtualGoesThroughSetPosition) {
    MovingNode node;
    TransformNode& base = node;
    // Calling through the base class checks the virtual dispatch. One move in the count means that
    // the integer form passed through the override once and did not bypass or repeat it.
    base.SetPositionInt(POINT{-4, 9});
    EXPECT_EQ(node.moves, 1);
    EXPECT_EQ(node.Position.x, -4);
    EXPECT_EQ(node.Position.y, 9);
}

namespace {
// Shared by the whole test program, so each test that counts sets it to 0 first.
int gCallbacks = 0;
void CountCallback(TransformNode*) {
    ++gCallbacks;
}
}  // namespace

TEST_F(Transform, UpdateAndRunCallback) {
    gCallbacks = 0;
    NodeOwner<TransformGroup> group(new TransformGroup);
    TransformNode* leaf = new TransformNode;
    group->AddChild(leaf);
    group->UpdateCallback = CountCallback;
    leaf->UpdateCallback = CountCallback;

    group->Update();  // the group's callback, then the child's
    EXPECT_EQ(gCallbacks, 2);
    // The message runs the callback of the node that receives it and does not go on to the
    // children: one call for the group and one for the leaf take the count from 2 to 4.
    EXPECT_EQ(group->HandleMessage(NodeMessage::RunCallback, 0, 0), 0);
    EXPECT_EQ(leaf->HandleMessage(NodeMessage::RunCallback, 0, 0), 0);
    EXPECT_EQ(gCallbacks, 4);

    // A null callback is a normal state. Update and RunCallback both pass over it, so the count
    // stays at 4.
    leaf->UpdateCallback = nullptr;
    group->UpdateCallback = nullptr;
    group->Update();
    EXPECT_EQ(leaf->HandleMessage(NodeMessage::RunCallback, 0, 0), 0);
    EXPECT_EQ(gCallbacks, 4);

    // Other messages reach the scene node's handling.
    int count = 0;
    // The address of the counter travels in wParam, and the return value 1 tells that the message
    // was handled. The group and its leaf make 2.
    EXPECT_EQ(group->HandleMessage(NodeMessage::CountNodes, reinterpret_cast<intptr_t>(&count), 0), 1);
    EXPECT_EQ(count, 2);
}

namespace {
// Destroys the node while that node's own Update is still running.
void DestroySelf(TransformNode* node) {
    node->Destroy();
}
}  // namespace

TEST_F(Transform, GroupWhoseCallbackDestroysItDoesNotUpdateItsChildren) {
    gCallbacks = 0;
    // A raw pointer and not a NodeOwner, because the callback destroys the group and an owner
    // would do it again. After Update neither the group nor the leaf may be touched, so the test
    // reads just the counter.
    TransformGroup* group = new TransformGroup;
    TransformNode* leaf = new TransformNode;
    leaf->UpdateCallback = CountCallback;
    group->AddChild(leaf);
    group->UpdateCallback = DestroySelf;
    group->Update();
    EXPECT_EQ(gCallbacks, 0);
}

namespace {
void Throw(TransformNode*) {
    ORVELLA_THROW("callback");
}
}  // namespace

TEST_F(Transform, UpdateThatThrowsLeavesTheGroupUsable) {
    gCallbacks = 0;
    NodeOwner<TransformGroup> group(new TransformGroup);
    TransformNode* thrower = new TransformNode;
    thrower->UpdateCallback = Throw;
    // Added first, so the walk meets it before the counting node; the exception then keeps the
    // second callback from running.
    group->AddChild(thrower);
    TransformNode* counter = new TransformNode;
    counter->UpdateCallback = CountCallback;
    group->AddChild(counter);

    EXPECT_THROW(group->Update(), ExceptionHandle);
    EXPECT_EQ(gCallbacks, 0);
    // The interrupted walk is gone: removing children and walking again
    // touches nothing of it.
    thrower->Destroy();
    group->Update();
    EXPECT_EQ(gCallbacks, 1);
}

TEST_F(Transform, GetTransformGivesWhatWasAsked) {
    NodeOwner<TransformGroup> group(new TransformGroup);
    Matrix4 own = Matrix4::Identity();
    group->Matrix = &own;
    group->Inherited.Position = {5, 6, 0};

    Matrix4* matrix = nullptr;
    TransformParams params;
    params.Reset();
    // wParam asks for the matrix pointer and lParam for the parameters, and a zero means that part
    // is not wanted. The first call must therefore leave params untouched.
    EXPECT_EQ(group->HandleMessage(NodeMessage::GetTransform, reinterpret_cast<intptr_t>(&matrix), 0), 0);
    EXPECT_EQ(matrix, &own);
    EXPECT_EQ(params.Position.x, 0);
    EXPECT_EQ(group->HandleMessage(NodeMessage::GetTransform, 0, reinterpret_cast<intptr_t>(&params)), 0);
    EXPECT_EQ(params.Position.x, 5);
}

TEST_F(Transform, MatrixStackPushAndPop) {
    Matrix4 a = Matrix4::Identity();
    a.Translate(1, 2, 3);
    Matrix4 b = Matrix4::Identity();
    b.Scale(4, 5, 6);
    PushMatrix(a);
    PushMatrix(b);
    EXPECT_EQ(MatrixStackDepth(), 2);
    Matrix4 out;
    // Matrices come back last in, first out. Two different ones are pushed so that a wrong order
    // would show.
    PopMatrix(out);
    EXPECT_EQ(out, b);
    PopMatrix(out);
    EXPECT_EQ(out, a);
    EXPECT_EQ(MatrixStackDepth(), 0);
    EXPECT_EQ(MatrixStackCapacity(), 128);
}

TEST_F(Transform, MatrixStackRefusesOverflowAndUnderflow) {
    const Matrix4 m = Matrix4::Identity();
    // Fills the stack exactly. One more push has to throw and leave the depth as it was.
    for (int i = 0; i < kMatrixStackEntries; ++i) PushMatrix(m);
    try {
        PushMatrix(m);
        // FAIL() returns from the test and does not throw, so the catch below sees just the
        // stack's own exception.
        FAIL() << "pushed past the end";
    } catch (const ExceptionHandle& e) {
        EXPECT_STREQ(e.Source, "MatrixStack.cpp");
        EXPECT_NE(std::string(e.Message).find("overflow"), std::string::npos) << e.Message;
    }
    EXPECT_EQ(MatrixStackDepth(), kMatrixStackEntries);

    Matrix4 out;
    for (int i = 0; i < kMatrixStackEntries; ++i) PopMatrix(out);
    try {
        PopMatrix(out);
        FAIL() << "popped an empty stack";
    } catch (const ExceptionHandle& e) {
        EXPECT_NE(std::string(e.Message).find("underflow"), std::string::npos) << e.Message;
    }
    EXPECT_EQ(MatrixStackDepth(), 0);

    FreeMatrixStack();
    // A freed stack has room for nothing, so even the first push is refused.
    EXPECT_THROW(PushMatrix(m), ExceptionHandle);
}

namespace {
// Records, while it draws, the shared matrix, the stack depth and what it
// inherits from its parent.
class ProbeNode : public TransformNode {
public:
    void Draw(DrawContext* context) override {
        // This override takes the place of the base class's Draw, so it has to fetch the inherited
        // placement itself. It fills Inherited and Matrix, which the drawing test reads.
        InheritTransform();
        ++draws;
        seenMatrix = CurrentMatrix;
        seenDepth = MatrixStackDepth();
        seenContext = context;
        // Comes last, so the records are complete even when the draw throws.
        if (throwWhileDrawing) ORVELLA_THROW("probe");
    }
    int draws = 0;
    Matrix4 seenMatrix{};
    int32_t seenDepth = -1;
    DrawContext* seenContext = nullptr;
    bool throwWhileDrawing = false;
};
}  // namespace

TEST_F(Transform, DrawChangesCurrentMatrixForTheChildrenAndRestoresIt) {
    NodeOwner<TransformGroup> root(new TransformGroup);
    root->SetPosition(10, 20);
    TransformGroup* group = new TransformGroup;
    root->AddChild(group);
    group->SetPosition(5, 5);
    group->Scale = {2, 2, 1};
    ProbeNode* probe = new ProbeNode;
    group->AddChild(probe);

    CurrentMatrix.Translate(1000, 0, 0);  // whatever the matrix was stays
    const Matrix4 before = CurrentMatrix;
    PushMatrix(Matrix4::Identity());  // and so does the depth
    // The context is passed along and compared by address but not used, so any object with its own
    // address will do.
    int marker = 0;
    auto* context = reinterpret_cast<DrawContext*>(&marker);

    root->Draw(context);
    EXPECT_EQ(CurrentMatrix, before);
    EXPECT_EQ(MatrixStackDepth(), 1);

    EXPECT_EQ(probe->draws, 1);
    EXPECT_EQ(probe->seenContext, context);
    // One matrix was pushed by the test, and the root and the group each pushed one for their
    // children.
    EXPECT_EQ(probe->seenDepth, 3);
    ExpectRow(probe->seenMatrix, 0, 2, 0, 0, 0);
    ExpectRow(probe->seenMatrix, 1, 0, 2, 0, 0);
    // 1000 + 10 + 5 = 1015 and 20 + 5 = 25. The group's scale doubles rows 0 and 1 but not the
    // group's own position.
    ExpectRow(probe->seenMatrix, 3, 1015, 25, 0, 1);
    EXPECT_EQ(probe->Matrix, &CurrentMatrix);
    // Inherited holds what the nodes add up to, 10 + 5, and knows nothing of the 1000 that was in
    // CurrentMatrix beforehand.
    EXPECT_EQ(probe->Inherited.Position.x, 15);
    EXPECT_EQ(probe->Inherited.Position.y, 25);
    EXPECT_EQ(probe->Inherited.Scale.x, 2);
    EXPECT_EQ(group->Inherited.Position.x, 15);
    EXPECT_EQ(root->Inherited.Position.x, 10);

    // A hidden group draws nothing and touches nothing.
    group->Hide();
    root->Draw(context);
    EXPECT_EQ(probe->draws, 1);
    EXPECT_EQ(CurrentMatrix, before);
    EXPECT_EQ(MatrixStackDepth(), 1);
}

TEST_F(Transform, DrawRestoresTheMatrixWhenAChildThrows) {
    NodeOwner<TransformGroup> root(new TransformGroup);
    root->SetPosition(10, 20);
    TransformGroup* group = new TransformGroup;
    root->AddChild(group);
    group->SetPosition(5, 5);
    ProbeNode* probe = new ProbeNode;
    probe->throwWhileDrawing = true;
    group->AddChild(probe);

    // The exception rises through two groups that have each pushed a matrix, and both have to pop
    // theirs on the way out.
    EXPECT_THROW(root->Draw(nullptr), ExceptionHandle);
    EXPECT_EQ(CurrentMatrix, Matrix4::Identity());
    EXPECT_EQ(MatrixStackDepth(), 0);
}

TEST_F(Transform, GroupsNestedDeeperThanTheStackFailCleanly) {
    NodeOwner<TransformGroup> root(new TransformGroup);
    TransformGroup* parent = root.get();
    // With the root this makes 130 groups in a chain. Each pushes one matrix before it draws its
    // children, so the push of the 129th finds the 128 entries full, and the probe at the bottom
    // is not reached.
    for (int i = 0; i < kMatrixStackEntries + 1; ++i) {
        TransformGroup* child = new TransformGroup;
        child->SetPosition(1, 0);
        parent->AddChild(child);
        parent = child;
    }
    ProbeNode* probe = new ProbeNode;
    parent->AddChild(probe);

    EXPECT_THROW(root->Draw(nullptr), ExceptionHandle);
    EXPECT_EQ(probe->draws, 0);
    EXPECT_EQ(CurrentMatrix, Matrix4::Identity());
    EXPECT_EQ(MatrixStackDepth(), 0);
}

namespace {
// A leaf that is hit inside its box (in its parent's coordinates) and gives
// itself as the hit; it notes every point it was asked about.
class HitBox : public TransformNode {
public:
    explicit HitBox(RECT box) : box_(box) {}
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override {
        // Messages other than the hit test keep the base class's handling.
        if (message != NodeMessage::HitTest) return TransformNode::HandleMessage(message, wParam, lParam);
        const POINT& p = *reinterpret_cast<POINT*>(wParam);
        // Recorded before the test of the box, so a miss leaves a trace too.
        seen.push_back(p);
        // The right and bottom edges lie outside: with a box of 0 to 10, x = 9 hits and x = 10
        // misses.
        if (p.x >= box_.left && p.x < box_.right && p.y >= box_.top && p.y < box_.bottom)
            *reinterpret_cast<SceneNode**>(lParam) = this;
        // A hit is told through the slot behind lParam and not through the return value, which is
        // 0 either way.
        return 0;
    }
    std::vector<POINT> seen;

private:
    RECT box_;
};
}  // namespace

// The root holds G1 at (100.5, 50.5); G1 holds box 1 and, above it, G2 at
// (20.7, 0.3) with box 2. Both boxes cover (0, 0)-(10, 10) of their parent.
class HitTest : public Transform {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, since it provides the matrix stack and
        // CurrentMatrix.
        Transform::SetUp();
        root.reset(new TransformGroup);
        g1 = new TransformGroup;
        g1->SetPosition(100.5f, 50.5f);
        root->AddChild(g1);
        box1 = new HitBox(RECT{0, 0, 10, 10});
        g1->AddChild(box1);
        // Added after box 1, so G2 lies above it and is asked first.
        g2 = new TransformGroup;
        g2->SetPosition(20.7f, 0.3f);
        g1->AddChild(g2);
        box2 = new HitBox(RECT{0, 0, 10, 10});
        g2->AddChild(box2);
    }
    // The slot holds a pointer: a stale value in it must not survive the test.
    int Ask(POINT& p, SceneNode*& hit) {
        hit = Stale();
        return root->HandleMessage(NodeMessage::HitTest, reinterpret_cast<intptr_t>(&p),
                                   reinterpret_cast<intptr_t>(&hit));
    }
    // A pointer value to compare with, which must not be dereferenced. The constant needs 64-bit
    // pointers.
    static SceneNode* Stale() { return reinterpret_cast<SceneNode*>(uintptr_t{0xDEADBEEF12345678}); }
    NodeOwner<TransformGroup> root;
    TransformGroup *g1, *g2;
    HitBox *box1, *box2;
};

TEST_F(HitTest, TopmostChildFirstAndThePointInTheHittingGroup) {
    // The fraction is dropped at each level: 125 - 100.5 = 24.5 gives 24, then 24 - 20.7 = 3.3
    // gives 3. Box 1 is not asked, because the hit ends the walk.
    POINT p{125, 55};
    SceneNode* hit;
    EXPECT_EQ(Ask(p, hit), 1);
    EXPECT_EQ(hit, box2);
    // G1 gives (24, 4), G2 gives (3, 3): the point stays in G2's coordinates.
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 3);
    EXPECT_TRUE(box1->seen.empty());
}

TEST_F(HitTest, MissInANestedGroupRestoresThePointExactly) {
    POINT p{105, 55};
    SceneNode* hit;
    // 105 - 100.5 gives 4 in G1. G2 is tried first and misses, and then box 1 hits.
    EXPECT_EQ(Ask(p, hit), 1);
    EXPECT_EQ(hit, box1);
    ASSERT_EQ(box2->seen.size(), 1u);
    EXPECT_EQ(box2->seen[0].x, -16);  // 4 - 20.7
    EXPECT_EQ(box2->seen[0].y, 3);    // 4 - 0.3
    // Adding G2's position back to (-16, 3) would give (4, 3); box 1 must see
    // the very point G1 handed to G2.
    ASSERT_EQ(box1->seen.size(), 1u);
    EXPECT_EQ(box1->seen[0].x, 4);
    EXPECT_EQ(box1->seen[0].y, 4);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 4);
}

TEST_F(HitTest, MissEverywhereLeavesTheCallersPoint) {
    POINT p{-7, 500};
    SceneNode* hit;
    EXPECT_EQ(Ask(p, hit), 0);
    // The stale pointer has been replaced by null, so a caller can tell a miss from the slot as
    // well.
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(p.x, -7);
    EXPECT_EQ(p.y, 500);
    EXPECT_EQ(box1->seen.size(), 1u);
    EXPECT_EQ(box2->seen.size(), 1u);
}

TEST_F(HitTest, HiddenGroupsAreSkipped) {
    g2->Hide();
    POINT p{125, 55};
    SceneNode* hit;
    // With G2 hidden, box 1 is the one left to ask, and x = 24 lies outside its width of 10.
    EXPECT_EQ(Ask(p, hit), 0);
    EXPECT_TRUE(box2->seen.empty());
    ASSERT_EQ(box1->seen.size(), 1u);
    EXPECT_EQ(box1->seen[0].x, 24);

    root->Hide();
    hit = Stale();
    EXPECT_EQ(
        root->HandleMessage(NodeMessage::HitTest, reinterpret_cast<intptr_t>(&p), reinterpret_cast<intptr_t>(&hit)), 0);
    EXPECT_EQ(hit, Stale()) << "a hidden group leaves the slot alone";
}
