/*
 * Tests the scene tree: the ring that links a parent's children, the active child, the routes a
 * message can take, closing, and walks during which nodes are destroyed. Most tests build a small
 * tree of nodes that write to a shared log, act on it, and compare the log with the exact order
 * expected. Ring checks compare node pointers, so they also show which nodes are still attached.
 * The nodes hold a plain pointer to the log, so it has to outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestNodes.h"
#include "scene/SceneNode.h"
#include "scene/SceneParent.h"

namespace {

using Log = std::vector<std::string>;

// A parent with n recording leaf children N1..Nn, added in order.
struct Family {
    // Each AddChild makes the child log "attached N", so the log is cleared at the end and a test
    // sees only what it causes itself.
    explicit Family(int n) : parent(new RecParent("P", &log)) {
        for (int i = 1; i <= n; ++i) {
            children.push_back(new RecNode("N" + std::to_string(i), &log));
            parent->AddChild(children.back());
        }
        log.clear();
    }
    // Declared before the parent so that it is built first and destroyed last: nodes may still
    // write to it while the tree goes away.
    Log log;
    NodeOwner<RecParent> parent;
    // Plain pointers for comparing and calling. An entry dangles once its node is destroyed.
    std::vector<RecNode*> children;
};

// Ends because NextSibling gives null at the last child, although the ring itself leads back to
// the first.
std::vector<SceneNode*> ChildrenOf(const SceneParent& parent) {
    std::vector<SceneNode*> out;
    for (SceneNode* node = parent.FirstChild(); node; node = node->NextSibling()) out.push_back(node);
    return out;
}

// The ring itself, checked link by link: every child's parent, the last
// child's next being the first, and the backward links agreeing.
void ExpectRing(const SceneParent& parent, const std::vector<SceneNode*>& expected) {
    // A failed ASSERT leaves only this helper, not the calling test. It also ensures that the
    // checks below run on a list of the expected length.
    ASSERT_EQ(ChildrenOf(parent), expected);
    if (expected.empty()) {
        EXPECT_EQ(parent.LastChild(), nullptr);
        return;
    }
    EXPECT_EQ(parent.FirstChild(), expected.front());
    EXPECT_EQ(parent.LastChild(), expected.back());
    // The two backward steps differ at the front: RingPredecessor wraps round to the last child,
    // PrevSibling stops with null.
    EXPECT_EQ(expected.front()->RingPredecessor(), expected.back());
    EXPECT_EQ(expected.front()->PrevSibling(), nullptr);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i]->GetParent(), &parent);
        if (i > 0) {
            EXPECT_EQ(expected[i]->PrevSibling(), expected[i - 1]);
        }
    }
}

}  // namespace

TEST(SceneNode, StartsShownAndDetached) {
    NodeOwner<SceneNode> node(new SceneNode);
    EXPECT_EQ(node->GetFlags(), NodeFlag::Shown);
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(node->NextSibling(), nullptr);
    EXPECT_EQ(node->PrevSibling(), nullptr);
    EXPECT_EQ(node->RingPredecessor(), nullptr);

    // SetFlags returns the given bits as they stand afterwards: 0x30 once set, 0 once cleared. The
    // other bits stay, so the flags go from 0x01 to 0x31 and then to 0x21.
    EXPECT_EQ(node->SetFlags(0x30, true), 0x30);
    EXPECT_EQ(node->GetFlags(), 0x31);
    EXPECT_EQ(node->SetFlags(0x10, false), 0);
    EXPECT_EQ(node->GetFlags(), 0x21);
    node->Hide();
    EXPECT_FALSE(node->IsShown());
    node->Show();
    EXPECT_TRUE(node->IsShown());
}

TEST(SceneNode, ShowAndHideOnlyChangeFlagsWhenNeeded) {
    Family f(1);
    RecNode* node = f.children[0];
    node->Show();  // already shown
    node->Hide();
    node->Hide();  // already hidden: SetFlags is not called again
    EXPECT_EQ(f.log, (Log{"hide N1"}));
}

TEST(SceneParent, ChildrenFormARingInOrderOfAdding) {
    Family f(3);
    auto& c = f.children;
    ExpectRing(*f.parent, {c[0], c[1], c[2]});
    EXPECT_EQ(c[2]->NextSibling(), nullptr);
    EXPECT_EQ(c[0]->PrevSibling(), nullptr);
}

TEST(SceneParent, SingleChildIsItsOwnRing) {
    Family f(1);
    SceneNode* only = f.children[0];
    EXPECT_EQ(f.parent->FirstChild(), only);
    // The ring closes on the child itself, yet both sibling calls give null, so a walk visits a
    // lone child once instead of going round for ever.
    EXPECT_EQ(only->RingPredecessor(), only);
    EXPECT_EQ(only->NextSibling(), nullptr);
    EXPECT_EQ(only->PrevSibling(), nullptr);
}

TEST(SceneParent, LinkChildBeforeASibling) {
    Family f(3);
    auto& c = f.children;
    RecNode* n4 = new RecNode("N4", &f.log);
    // Linking before the first child must make the new node the first, while linking N5 before the
    // last leaves both ends of the ring as they were.
    f.parent->LinkChild(n4, c[0]);
    ExpectRing(*f.parent, {n4, c[0], c[1], c[2]});

    RecNode* n5 = new RecNode("N5", &f.log);
    f.parent->LinkChild(n5, c[2]);
    ExpectRing(*f.parent, {n4, c[0], c[1], n5, c[2]});
    EXPECT_TRUE(f.log.empty());  // linking alone sends nothing
}

TEST(SceneParent, AddChildSendsAttachedAndReturnsItsResult) {
    Log log;
    NodeOwner<SceneParent> parent(new SceneParent);
    // The recorder answers Attached with 42, a value that AddChild can only have got from the
    // child.
    RecNode* child = new RecNode("C", &log, 42);
    EXPECT_EQ(parent->AddChild(child), 42);
    EXPECT_EQ(log, (Log{"attached C"}));
}

TEST(SceneParent, UnlinkAndRemoveOfNodesThatAreNoChildren) {
    Family f(2);
    NodeOwner<SceneParent> other(new SceneParent);
    SceneNode* stranger = new SceneNode;
    // The stranger has a parent, just not this one, so the calls below must leave both rings
    // untouched.
    other->AddChild(stranger);

    f.parent->UnlinkChild(stranger);
    f.parent->RemoveChild(stranger);
    f.parent->RemoveChild(nullptr);
    ExpectRing(*f.parent, {f.children[0], f.children[1]});
    ExpectRing(*other, {stranger});
}

TEST(SceneParent, SetActiveChildMovesTheFlag) {
    Family f(3);
    auto& c = f.children;
    f.parent->SetActiveChild(c[0]);
    EXPECT_EQ(f.parent->ActiveChild(), c[0]);
    EXPECT_TRUE(c[0]->GetFlags() & NodeFlag::ActiveChild);

    // The parent's pointer and the child's flag must change together: the old child loses the flag
    // when the new one gets it.
    f.parent->SetActiveChild(c[2]);
    EXPECT_EQ(f.parent->ActiveChild(), c[2]);
    EXPECT_FALSE(c[0]->GetFlags() & NodeFlag::ActiveChild);
    EXPECT_TRUE(c[2]->GetFlags() & NodeFlag::ActiveChild);

    f.parent->SetActiveChild(nullptr);
    EXPECT_EQ(f.parent->ActiveChild(), nullptr);
    EXPECT_FALSE(c[2]->GetFlags() & NodeFlag::ActiveChild);
}

struct HandOffCase {
    const char* name;
    int count;     // children N1..Nn
    int active;    // index of the active child, -1 none
    int removed;   // index of the child removed
    // When the active child goes, its next sibling takes over, and after the last child the first
    // one does. Removing another child changes nothing.
    int expected;  // index of the active child afterwards, -1 none
};

class ActiveHandOff : public ::testing::TestWithParam<HandOffCase> {};

TEST_P(ActiveHandOff, RemoveChildPassesTheActiveChildOn) {
    const HandOffCase& tc = GetParam();
    Family f(tc.count);
    auto& c = f.children;
    if (tc.active >= 0) f.parent->SetActiveChild(c[tc.active]);

    RecNode* removed = c[tc.removed];
    f.parent->RemoveChild(removed);
    // RemoveChild detaches the node without deleting it, so the test has to take it over.
    NodeOwner<RecNode> owner(removed);

    EXPECT_EQ(removed->GetParent(), nullptr);
    EXPECT_EQ(removed->NextSibling(), nullptr);
    EXPECT_EQ(removed->RingPredecessor(), nullptr);
    EXPECT_FALSE(removed->GetFlags() & NodeFlag::ActiveChild);

    // All the pointers in c stay valid here, the removed one included, because no node is
    // destroyed before the checks end.
    SceneNode* expected = tc.expected >= 0 ? c[tc.expected] : nullptr;
    EXPECT_EQ(f.parent->ActiveChild(), expected);
    if (expected) {
        EXPECT_TRUE(expected->GetFlags() & NodeFlag::ActiveChild);
    }

    std::vector<SceneNode*> rest;
    for (int i = 0; i < tc.count; ++i)
        if (i != tc.removed) rest.push_back(c[i]);
    ExpectRing(*f.parent, rest);
}

// In "Middle" index 1 of 3 hands on to 2; in "Last" index 2 wraps round to 0. "Only" leaves nobody
// to take over, and with "NoneActive" a removal must not make some child active.
INSTANTIATE_TEST_SUITE_P(Cases, ActiveHandOff,
                         ::testing::Values(HandOffCase{"Middle", 3, 1, 1, 2}, HandOffCase{"Last", 3, 2, 2, 0},
                                           HandOffCase{"First", 3, 0, 0, 1}, HandOffCase{"Only", 1, 0, 0, -1},
                                           HandOffCase{"OfTwoLast", 2, 1, 1, 0},
                                           HandOffCase{"InactiveRemoved", 3, 0, 1, 0},
                                           HandOffCase{"NoneActive", 3, -1, 2, -1}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SceneParent, ActiveOnlyChildDestroyedLeavesNoDanglingActiveChild) {
    Family f(1);
    f.parent->SetActiveChild(f.children[0]);
    // Destroys the child directly, without RemoveChild, so the node's own closing must take it out
    // of the ring and clear the parent's active child.
    f.children[0]->Destroy();
    EXPECT_EQ(f.parent->ActiveChild(), nullptr);
    EXPECT_EQ(f.parent->LastChild(), nullptr);
    // Sending down the active chain now delivers nothing.
    EXPECT_EQ(f.parent->Send(SendRoute::ActiveChain, kProbe, 0, 0), 1);
}

// P has children A (a parent with A1, A2) and B; A is P's active child and A2
// is A's. Each node answers the probe with its own result.
class Routes : public ::testing::Test {
protected:
    void SetUp() override {
        // The results differ from node to node, so the value that Send returns tells which node
        // answered.
        root.reset(new RecParent("P", &log, 10));
        a = new RecParent("A", &log, 20);
        a1 = new RecNode("A1", &log, 21);
        a2 = new RecNode("A2", &log, 22);
        b = new RecNode("B", &log, 30);
        root->AddChild(a);
        root->AddChild(b);
        a->AddChild(a1);
        a->AddChild(a2);
        root->SetActiveChild(a);
        a->SetActiveChild(a2);
        log.clear();
    }
    Log log;
    NodeOwner<RecParent> root;
    // Plain pointers into the tree under root, which has to stay alive while they are used.
    RecParent* a;
    RecNode *a1, *a2, *b;
};

TEST_F(Routes, EachRouteReachesItsNodes) {
    struct Case {
        // A plain int, so that values outside the enum, 4 and -1, can be sent as well.
        int route;
        Log delivered;
        int result;
    };
    const Case cases[] = {
        {0, {"P"}, 10},                       // the node itself
        {1, {"A2"}, 22},                      // down the active children
        {2, {"A1"}, 21},                      // down the first children
        {3, {"P", "A", "A1", "A2", "B"}, 1},  // pre-order over the subtree
        {4, {}, 1},                           // no such route
        {-1, {}, 1},
    };
    for (const Case& tc : cases) {
        log.clear();
        // Route 1 goes from P to its active child A and on to A2, which answers 22. Route 3
        // reaches five nodes but returns 1, not the answer of one of them; 1 is also the result
        // when nothing is delivered.
        EXPECT_EQ(root->Send(static_cast<SendRoute>(tc.route), kProbe, 0, 0), tc.result) << "route " << tc.route;
        EXPECT_EQ(log, tc.delivered) << "route " << tc.route;
    }
}

TEST_F(Routes, ActiveChainStopsAtAParentWithoutActiveChild) {
    // The chain now ends at A, then at P itself. A parent where it ends does not take the message
    // in place of the missing child.
    a->SetActiveChild(nullptr);
    EXPECT_EQ(root->Send(SendRoute::ActiveChain, kProbe, 0, 0), 1);
    root->SetActiveChild(nullptr);
    EXPECT_EQ(root->Send(SendRoute::ActiveChain, kProbe, 0, 0), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(Routes, LeafDeliversEveryKnownRouteToItself) {
    // A leaf has no children to follow, so each of the four routes ends at the node itself, while
    // the unknown route 7 still delivers nothing.
    for (int route = 0; route < 4; ++route)
        EXPECT_EQ(b->Send(static_cast<SendRoute>(route), kProbe, 0, 0), 30) << "route " << route;
    EXPECT_EQ(b->Send(static_cast<SendRoute>(7), kProbe, 0, 0), 1);
    EXPECT_EQ(log, (Log{"B", "B", "B", "B"}));
}

TEST_F(Routes, FirstChildChainWithoutChildren) {
    NodeOwner<SceneParent> empty(new SceneParent);
    EXPECT_EQ(empty->Send(SendRoute::FirstChildChain, kProbe, 0, 0), 1);
}

TEST_F(Routes, CountNodesCountsTheSubtree) {
    int count = 0;
    // The message carries the address of the counter in wParam, and each node reached adds itself.
    // Although the route is Self, the parent's handler passes the message on to its children,
    // giving P, A, A1, A2 and B.
    root->Send(SendRoute::Self, NodeMessage::CountNodes, reinterpret_cast<intptr_t>(&count), 0);
    EXPECT_EQ(count, 5);

    Family f(3);
    count = 0;
    EXPECT_EQ(f.parent->Send(SendRoute::Self, NodeMessage::CountNodes, reinterpret_cast<intptr_t>(&count), 0), 1);
    EXPECT_EQ(count, 4);
}

TEST(SceneClose, HidesLastToFirstThenDestroysLastToFirst) {
    Family f(3);
    // Destroy deletes the parent, so the owner must let go of it first or it would be deleted
    // twice.
    f.parent.release()->Destroy();
    // Closing makes two passes: all children are hidden before the first is destroyed. They are
    // hidden already when they close, so no second "hide" appears for them. The parent hides
    // itself last, after its Closing message.
    EXPECT_EQ(f.log, (Log{"destroy P", "hide N3", "hide N2", "hide N1", "destroy N3", "closing N3", "destroy N2",
                          "closing N2", "destroy N1", "closing N1", "closing P", "hide P"}));
}

TEST(SceneClose, DestroysGrandchildrenBeforeTheParentLeaves) {
    Log log;
    NodeOwner<RecParent> root(new RecParent("R", &log));
    RecParent* p = new RecParent("P", &log);
    root->AddChild(p);
    p->AddChild(new RecNode("C", &log));
    log.clear();

    p->Close();  // closes without deleting: the parent itself stays
    // No "destroy P" appears because Close was called directly. P has left root's ring by then, so
    // the test must delete it.
    EXPECT_EQ(log, (Log{"hide C", "destroy C", "closing C", "closing P", "hide P"}));
    EXPECT_EQ(p->LastChild(), nullptr);
    EXPECT_EQ(p->GetParent(), nullptr);
    EXPECT_EQ(root->LastChild(), nullptr);
    delete p;
}

TEST(SceneClose, ClearsTheActiveChild) {
    Family f(2);
    f.parent->SetActiveChild(f.children[1]);
    f.parent->Close();
    EXPECT_EQ(f.parent->ActiveChild(), nullptr);
}

namespace {
// A node with several owners: Destroy releases one reference and closes and
// deletes only with the last.
class SharedNode : public SceneNode {
public:
    explicit SharedNode(bool* deleted) : deleted_(deleted) {}
    ~SharedNode() override { *deleted_ = true; }
    int Destroy() override {
        // With refs at 2 the first call only lowers it to 1 and returns, leaving the node alive
        // and still attached to its parent.
        if (--refs > 0) return 0;
        return SceneNode::Destroy();
    }
    int refs = 1;

private:
    bool* deleted_;
};

// A node whose Destroy deletes it without closing it first.
class BluntNode : public SceneNode {
public:
    // The flag belongs to the test and must outlive the node, since the destructor writes to it.
    explicit BluntNode(bool* deleted) : deleted_(deleted) {}
    ~BluntNode() override { *deleted_ = true; }
    int Destroy() override {
        // Skips Close, so leaving the parent's ring is up to the base class destructor. No member
        // may be used after this line.
        delete this;
        return 0;
    }

private:
    bool* deleted_;
};
}  // namespace

TEST(SceneClose, EndsWhenADestroyedChildStaysAttached) {
    bool sharedDeleted = false, bluntDeleted = false, plainDeleted = false;
    NodeOwner<SceneParent> parent(new SceneParent);
    SharedNode* shared = new SharedNode(&sharedDeleted);
    shared->refs = 2;  // someone else holds it too
    // Closing runs from last to first, so it meets the blunt node, then the shared one, then this
    // one. The shared node stays attached after its Destroy, and closing must detach it and still
    // reach this one rather than try the same child again.
    parent->AddChild(new SharedNode(&plainDeleted));
    parent->AddChild(shared);
    parent->AddChild(new BluntNode(&bluntDeleted));
    parent->SetActiveChild(shared);

    parent->Close();
    EXPECT_EQ(parent->LastChild(), nullptr);
    EXPECT_EQ(parent->ActiveChild(), nullptr);
    EXPECT_TRUE(bluntDeleted);
    EXPECT_TRUE(plainDeleted);
    ASSERT_FALSE(sharedDeleted);
    EXPECT_EQ(shared->GetParent(), nullptr);
    EXPECT_EQ(shared->NextSibling(), nullptr);
    EXPECT_FALSE(shared->GetFlags() & NodeFlag::ActiveChild);
    // Closing has used up one of the two references, so this call takes the count from 1 to 0 and
    // deletes the node.
    shared->Destroy();  // the other owner lets go
    EXPECT_TRUE(sharedDeleted);
}

TEST(SceneParent, DeletingAParentDetachesItsChildren) {
    SceneParent* parent = new SceneParent;
    // The child has an owner of its own, so deleting the parent must only detach it; destroying it
    // as well would delete it twice.
    NodeOwner<SceneNode> child(new SceneNode);
    parent->AddChild(child.get());
    parent->SetActiveChild(child.get());
    delete parent;
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->RingPredecessor(), nullptr);
    EXPECT_FALSE(child->GetFlags() & NodeFlag::ActiveChild);
}

// Walks over the children that meet callbacks changing the ring.
namespace {
// The targets are relative to the acting node and are used without a null check, so a tree must
// give the node the sibling or parent that its act needs.
enum class Act { None, DestroySelf, DestroyNext, DestroyPrev, DestroyParent };

// Logs its name on every visit (update, draw, count, probe) and "hide" with
// its name when hidden, and does its act once on the first visit (or, with
// onHide, on being hidden).
class ActingNode : public SceneNode {
public:
    ActingNode(std::string name, Log* log, Act act, bool onHide = false)
        : name_(std::move(name)), log_(log), act_(act), onHide_(onHide) {}

    void Update() override { Visit(false); }
    void Draw(DrawContext*) override { Visit(false); }
    int HandleMessage(NodeMessage message, intptr_t wParam, intptr_t lParam) override {
        // Other messages, such as Attached and Closing, are answered with 1 and do not reach
        // SceneNode.
        if (message == NodeMessage::CountNodes || message == kProbe) {
            // Runs before the visit, because the visit may delete this node.
            SceneNode::HandleMessage(message, wParam, lParam);
            Visit(false);
        }
        return 1;
    }
    int SetFlags(int32_t bits, bool on) override {
        // The flag is cleared before the visit, so a Destroy set off there finds the node hidden
        // already and does not log it twice. The result is kept in a local because the node may be
        // gone by the return.
        const int result = SceneNode::SetFlags(bits, on);
        if (bits == NodeFlag::Shown && !on) Visit(true);
        return result;
    }

private:
    // Touches no member after an act that may have deleted this node.
    void Visit(bool hide) {
        log_->push_back(hide ? "hide " + name_ : name_);
        // Both kinds of visit are logged, but only the kind chosen by onHide_ sets off the act.
        if (hide != onHide_) return;
        const Act act = act_;
        // Has to come before the act: afterwards this node may no longer exist, and the act may
        // lead back into Visit.
        act_ = Act::None;  // once only
        switch (act) {
            case Act::None:
                break;
            case Act::DestroySelf:
                Destroy();
                break;
            case Act::DestroyNext:
                NextSibling()->Destroy();
                break;
            case Act::DestroyPrev:
                PrevSibling()->Destroy();
                break;
            case Act::DestroyParent:
                GetParent()->Destroy();
                break;
        }
    }

    std::string name_;
    Log* log_;
    Act act_;
    bool onHide_;
};
}  // namespace

struct WalkCase {
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    void (*walk)(SceneParent* parent);
};

class ChildWalks : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ChildWalks, SurviveChildrenDestroyedDuringTheWalk) {
    Log log;
    NodeOwner<SceneParent> parent(new SceneParent);
    parent->AddChild(new ActingNode("A", &log, Act::DestroySelf));
    parent->AddChild(new ActingNode("B", &log, Act::DestroyNext));
    parent->AddChild(new ActingNode("C", &log, Act::None));
    SceneNode* d = new ActingNode("D", &log, Act::None);
    parent->AddChild(d);
    ActingNode* e = new ActingNode("E", &log, Act::DestroySelf);
    parent->AddChild(e);  // the last child destroys itself
    // E is both active and last, so its end also tests the hand-off round the ring.
    parent->SetActiveChild(e);

    GetParam().walk(parent.get());
    Log visits;
    // Destroying a node hides it and so logs a line as well. Lines that start with "hide " are
    // dropped here to leave only the visits.
    for (const std::string& line : log)
        if (line.rfind("hide ", 0) != 0) visits.push_back(line);
    // A destroys itself and the walk still finds B. B destroys C before its turn, so D comes next,
    // and E ends the walk by destroying itself. B and D remain, and the active child passes from E
    // round to B.
    EXPECT_EQ(visits, (Log{"A", "B", "D", "E"}));
    ASSERT_EQ(ChildrenOf(*parent).size(), 2u);
    EXPECT_EQ(parent->LastChild(), d);
    EXPECT_EQ(parent->ActiveChild(), parent->FirstChild());
}

INSTANTIATE_TEST_SUITE_P(Walks, ChildWalks,
                         ::testing::Values(WalkCase{"Update", [](SceneParent* p) { p->Update(); }},
                                           WalkCase{"Draw", [](SceneParent* p) { p->Draw(nullptr); }},
                                           WalkCase{"CountNodes",
                                                    [](SceneParent* p) {
                                                        // The handler needs a counter to write to, but the
                                                        // test looks only at which nodes were visited, not
                                                        // at the count.
                                                        int count = 0;
                                                        p->HandleMessage(NodeMessage::CountNodes,
                                                                         reinterpret_cast<intptr_t>(&count), 0);
                                                    }},
                                           WalkCase{"Subtree",
                                                    [](SceneParent* p) { p->Send(SendRoute::Subtree, kProbe, 0, 0); }}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ChildWalks, CloseSurvivesAHideThatDestroysTheNextToHide) {
    Log log;
    NodeOwner<SceneParent> parent(new SceneParent);
    parent->AddChild(new ActingNode("A", &log, Act::None));
    parent->AddChild(new ActingNode("B", &log, Act::None));
    // The last argument delays the act until C is hidden. Closing hides from last to first, so B
    // is destroyed just when it would be next, and a pointer to it saved beforehand would dangle.
    parent->AddChild(new ActingNode("C", &log, Act::DestroyPrev, true));
    parent->Close();
    // C's hide destroys B (hidden on its own way out); A is hidden next.
    EXPECT_EQ(log, (Log{"hide C", "hide B", "hide A"}));
    EXPECT_EQ(parent->LastChild(), nullptr);
}

TEST(ChildWalks, UpdateStopsWhenAChildDestroysTheParent) {
    Log log;
    NodeOwner<SceneParent> root(new SceneParent);
    // Held by a plain pointer because B destroys this node during the update; an owner would
    // delete it a second time.
    SceneParent* parent = new SceneParent;
    root->AddChild(parent);
    parent->AddChild(new ActingNode("A", &log, Act::None));
    parent->AddChild(new ActingNode("B", &log, Act::DestroyParent));
    parent->AddChild(new ActingNode("C", &log, Act::None));
    root->AddChild(new ActingNode("D", &log, Act::None));

    // B is deleted while its own Update is still running, and its parent with it. The parent's
    // walk must then stop without touching its members, and the root's walk must find D although
    // the child it was updating is gone.
    root->Update();
    // B's parent is gone with A, B and C: C is never updated, the walk of the
    // root goes on with D.
    EXPECT_EQ(log, (Log{"A", "B", "hide C", "hide B", "hide A", "D"}));
    EXPECT_EQ(ChildrenOf(*root).size(), 1u);
}
