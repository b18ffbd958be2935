/*
 * Checks three linked lists. NodeList and ItemList are doubly linked, and their elements carry
 * prev, next and owner, which lets a list refuse elements that belong elsewhere; a NodeList is
 * itself an element and can sit in another one. The SList functions work on bare records with a
 * next pointer, without a list object, so the caller holds the first record and must take the new
 * one from the result. Values, ExpectConsistent and Chain walk the links directly, so the checks
 * do not rely on the lists' own lookups.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ItemList.h"
#include "foundation/NodeList.h"
#include "foundation/SList.h"

namespace {

// The optional counter goes up in the destructor, which lets a test see when a list deletes its
// elements. It must outlive the node.
struct Node : ListNode {
    explicit Node(int v, int* deaths = nullptr) : value(v), deaths_(deaths) {}
    ~Node() override {
        if (deaths_) ++*deaths_;
    }
    int value;
    int* deaths_;
};

struct Item : ListItem {
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> Values(const NodeList& list) {
    std::vector<int> v;
    for (ListNode* p = list.head; p; p = p->next) v.push_back(static_cast<Node*>(p)->value);
    return v;
}

std::vector<int> Values(const ItemList& list) {
    std::vector<int> v;
    for (ListItem* p = list.head; p; p = p->next) v.push_back(static_cast<Item*>(p)->value);
    return v;
}

// Head, tail, count and the back links agree with the forward walk.
template <class List>
void ExpectConsistent(const List& list) {
    int n = 0;
    // The cast gives a null of the list's own element type, so the template serves both NodeList
    // and ItemList.
    auto* prev = decltype(list.head)(nullptr);
    for (auto* p = list.head; p; p = p->next) {
        EXPECT_EQ(p->prev, prev);
        EXPECT_EQ(p->owner, &list);
        prev = p;
        ++n;
    }
    // After the walk prev is the last element reached, or null for an empty list, and the tail
    // must be the same.
    EXPECT_EQ(list.tail, prev);
    EXPECT_EQ(list.count, n);
}

}  // namespace

// The first argument of Insert is the element to go in front of; null means the end. From 1, 2 the
// list becomes 0, 1, 2 and then 0, 1, 5, 2.
TEST(NodeList, InsertAtEndAndBefore) {
    NodeList list;
    auto* a = new Node(1);
    EXPECT_EQ(list.Insert(nullptr, a), a);
    EXPECT_EQ(list.head, a);
    EXPECT_EQ(list.tail, a);
    auto* b = new Node(2);
    list.Insert(nullptr, b);
    auto* c = new Node(0);
    list.Insert(a, c);  // before the head: becomes the head
    auto* d = new Node(5);
    list.Insert(b, d);  // in the middle
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 5, 2}));
    ExpectConsistent(list);
}

TEST(NodeList, RemoveOnlyElementEmptiesTheList) {
    NodeList list;
    Node a(1);
    list.Insert(nullptr, &a);
    EXPECT_EQ(list.Remove(&a), &a);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(a.owner, nullptr);
    // The first Remove cleared the owner, so a second one finds a free element and gives null.
    EXPECT_EQ(list.Remove(&a), nullptr);
}

TEST(NodeList, DeletingElementsAndLists) {
    int deaths = 0;
    auto* outer = new NodeList;
    auto* inner = new NodeList;
    outer->Insert(nullptr, inner);  // a list kept in a list
    for (int i = 0; i < 3; ++i) inner->Insert(nullptr, new Node(i, &deaths));
    // Takes out the node with value 1. Its neighbours are joined and the count drops, so the list
    // never holds a pointer to the deleted node.
    delete inner->head->next;  // an element deleted while in its list shortens it
    EXPECT_EQ(Values(*inner), (std::vector<int>{0, 2}));
    ExpectConsistent(*inner);
    EXPECT_EQ(deaths, 1);
    // The two remaining nodes go with it, which makes three deaths. It also unlinks itself from
    // outer, so deleting outer afterwards does not delete it twice.
    delete inner;  // deletes its elements and leaves the outer list
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(outer->count, 0);
    EXPECT_EQ(outer->head, nullptr);
    delete outer;
}

// An element that belongs to another list is neither removed nor inserted
// elsewhere; both lists stay as they were.
TEST(NodeList, ForeignElementsAreRefused) {
    NodeList one, two;
    Node a(1), b(2), c(3);
    one.Insert(nullptr, &a);
    one.Insert(nullptr, &b);
    two.Insert(nullptr, &c);
    EXPECT_EQ(two.Remove(&a), nullptr);
    EXPECT_EQ(two.Insert(nullptr, &a), nullptr);
    EXPECT_EQ(one.Insert(nullptr, &a), nullptr);  // already in this very list
    Node d(4);
    EXPECT_EQ(two.Insert(&a, &d), nullptr);  // "before" is not in this list
    // A list is an element too, but it cannot be put into itself.
    EXPECT_EQ(one.Insert(nullptr, &one), nullptr);
    EXPECT_EQ(Values(one), (std::vector<int>{1, 2}));
    EXPECT_EQ(Values(two), (std::vector<int>{3}));
    ExpectConsistent(one);
    ExpectConsistent(two);
    EXPECT_EQ(d.owner, nullptr);
    one.Remove(&a);
    one.Remove(&b);
    two.Remove(&c);
}

// Negative indexes count from the tail: with five items -1 is the last, -5 the first and -6 null.
// INT32_MIN is included because its positive counterpart does not fit in an int.
TEST(ItemList, AtFromBothEnds) {
    ItemList list;
    for (int i = 0; i < 5; ++i) list.Insert(nullptr, new Item(i));
    struct Case {
        int index;
        int value;  // -1: null
    } cases[] = {{0, 0},  {1, 1},  {2, 2},  {3, 3},  {4, 4},   {5, -1},    {100, -1},       {-1, 4},
                 {-2, 3}, {-3, 2}, {-4, 1}, {-5, 0}, {-6, -1}, {-100, -1}, {INT32_MIN, -1}, {INT32_MAX, -1}};
    for (const auto& c : cases) {
        ListItem* p = list.At(c.index);
        EXPECT_EQ(p ? static_cast<Item*>(p)->value : -1, c.value) << c.index;
    }
    ItemList empty;
    for (int index : {0, 1, -1, -2}) EXPECT_EQ(empty.At(index), nullptr) << index;
    ItemList one;
    one.Insert(nullptr, new Item(9));
    EXPECT_EQ(one.At(0), one.head);
    EXPECT_EQ(one.At(-1), one.head);
    EXPECT_EQ(one.At(1), nullptr);
}

TEST(ItemList, RemoveChecksTheOwner) {
    ItemList one, two;
    auto* a = new Item(1);
    auto* b = new Item(2);
    one.Insert(nullptr, a);
    two.Insert(nullptr, b);
    EXPECT_EQ(two.Remove(a), nullptr);
    EXPECT_EQ(two.Remove(nullptr), nullptr);
    ItemList empty;
    EXPECT_EQ(empty.Remove(a), nullptr);
    // Taking a here would leave it linked into two lists, so it must first be removed from its
    // owner. After that its owner is cleared and the same insert is accepted.
    two.Insert(nullptr, a);  // already in one: refused
    two.Insert(nullptr, nullptr);
    EXPECT_EQ(Values(one), (std::vector<int>{1}));
    EXPECT_EQ(Values(two), (std::vector<int>{2}));
    EXPECT_EQ(a->owner, &one);
    EXPECT_EQ(one.Remove(a), a);
    two.Insert(two.head, a);  // free now, goes in front of the head
    EXPECT_EQ(Values(two), (std::vector<int>{1, 2}));
    ExpectConsistent(two);
    two.Clear();
    EXPECT_EQ(two.count, 0);
    EXPECT_EQ(two.head, nullptr);
}

namespace {
// The next member is the link the SList functions follow, and there is no owner or back link.
struct Rec {
    Rec* next;
    int value;
};

std::vector<int> Chain(Rec* first) {
    std::vector<int> v;
    for (Rec* p = first; p; p = p->next) v.push_back(p->value);
    return v;
}
}  // namespace

TEST(SList, AppendRemoveAtFind) {
    // Declared from back to front so that each record can point to an existing one: a, b, c form
    // one chain and d, e another.
    Rec c{nullptr, 3}, b{&c, 2}, a{&b, 1};
    Rec e{nullptr, 5}, d{&e, 4};
    // Appending to an empty chain makes the appended record the first one.
    EXPECT_EQ(SListAppend<Rec>(nullptr, &d), &d);
    EXPECT_EQ(SListAppend(&a, &d), &a);  // d comes along with e
    EXPECT_EQ(Chain(&a), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(SListAppend(&a, &b), &a);  // already in the chain: no loop
    EXPECT_EQ(Chain(&a), (std::vector<int>{1, 2, 3, 4, 5}));

    struct AtCase {
        int n;
        Rec* expected;
    } atCases[] = {{0, &a}, {2, &c}, {4, &e}, {5, nullptr}, {-1, nullptr}};
    for (const auto& t : atCases) EXPECT_EQ(SListAt(&a, t.n), t.expected) << t.n;
    EXPECT_EQ(SListAt<Rec>(nullptr, 0), nullptr);

    // The first record for which the predicate gives 0.
    EXPECT_EQ(SListFind(&a, [](Rec* r) { return r->value == 3 ? 0 : 1; }), &c);
    EXPECT_EQ(SListFind(&a, [](Rec* r) { return r->value == 9 ? 0 : 1; }), nullptr);
    int wanted = 4;
    // The form with a context pointer takes untyped pointers and casts them itself. As in the
    // other form, 0 means found.
    auto pred = [](void* r, void* ctx) { return static_cast<Rec*>(r)->value == *static_cast<int*>(ctx) ? 0 : 1; };
    EXPECT_EQ(SListFind(&a, pred, &wanted), &d);

    Rec stranger{nullptr, 9};
    // A record that is not in the chain, or a null one, leaves the chain and its first record as
    // they were.
    EXPECT_EQ(SListRemove(&a, &stranger), &a);
    EXPECT_EQ(SListRemove<Rec>(nullptr, &a), nullptr);
    EXPECT_EQ(SListRemove<Rec>(&a, nullptr), &a);
    EXPECT_EQ(SListRemove(&a, &c), &a);
    // The removed record is cut loose; a stale next would still lead into the chain.
    EXPECT_EQ(c.next, nullptr);
    EXPECT_EQ(Chain(&a), (std::vector<int>{1, 2, 4, 5}));
    // The caller's old first pointer now names a removed record, so the walk has to go on from the
    // returned one.
    EXPECT_EQ(SListRemove(&a, &a), &b);  // the first: the second is the new first
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(Chain(&b), (std::vector<int>{2, 4, 5}));
    Rec z{nullptr, 0}, y{&z, 0}, x{&y, 0};
    // Three records have indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(SListAt(&x, 3), nullptr);
}
