#include "foundation/NodeList.h"

ListNode::~ListNode() {
    if (owner) owner->Remove(this);
}

NodeList::~NodeList() {
    // Each element's destructor takes it out of the list.
    while (head) delete head;
}

ListNode* NodeList::Insert(ListNode* before, ListNode* element) {
    if (!element) return nullptr;
    if (before && before->owner != this) return nullptr;
    // An element that already belongs to a list would leave that list with
    // dangling links; refuse before anything is linked.
    for (ListNode* e = element; e; e = e->next)
        if (e->owner || e == this) return nullptr;

    if (before) {
        if (before->prev) {
            before->prev->next = element;
            element->prev = before->prev;
        } else {
            head = element;
            element->prev = nullptr;
        }
    } else if (tail) {
        tail->next = element;
        element->prev = tail;
    } else {
        head = element;
        element->prev = nullptr;
    }
    ListNode* last = element;
    for (ListNode* e = element; e; e = e->next) {
        e->owner = this;
        ++count;
        last = e;
    }
    if (before) {
        last->next = before;
        before->prev = last;
    } else {
        tail = last;
    }
    return last;
}

ListNode* NodeList::Remove(ListNode* element) {
    if (!element || !head || element->owner != this) return nullptr;
    if (element->next)
        element->next->prev = element->prev;
    else
        tail = element->prev;
    if (element->prev)
        element->prev->next = element->next;
    else
        head = element->next;
    element->prev = nullptr;
    element->next = nullptr;
    element->owner = nullptr;
    --count;
    return element;
}
