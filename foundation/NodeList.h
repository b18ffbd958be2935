#pragma once
#include <cstdint>

class NodeList;

// Element of the first intrusive list family: it carries its own links and the
// list that owns it. Deleting an element that is still in a list removes it.
class ListNode {
public:
    ListNode() = default;
    virtual ~ListNode();
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    ListNode* prev = nullptr;
    ListNode* next = nullptr;
    NodeList* owner = nullptr;
};

// A list of ListNodes; itself an element, so lists can be kept in lists.
// Deleting the list deletes every element still in it.
class NodeList : public ListNode {
public:
    NodeList() = default;
    ~NodeList() override;

    // Inserts the chain that starts at element (linked through next) in front
    // of before, or at the end when before is null. Returns the last element
    // inserted. Refused (null, nothing changes) when element is null, when any
    // element of the chain already belongs to a list or is this list, or when
    // before is not an element of this list.
    ListNode* Insert(ListNode* before, ListNode* element);

    // Unlinks the element and clears its links; returns it. Null, with nothing
    // changed, when the element is null or is not in this list.
    ListNode* Remove(ListNode* element);

    ListNode* head = nullptr;
    ListNode* tail = nullptr;
    int32_t count = 0;
};
