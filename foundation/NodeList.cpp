#include "foundation/NodeList.h"

#include "foundation/IntrusiveLinks.h"

ListNode::~ListNode() {
    if (owner) owner->Remove(this);
}

NodeList::~NodeList() {
    // Each element's destructor takes it out of the list.
    while (head) delete head;
}

ListNode* NodeList::Insert(ListNode* before, ListNode* element) {
    return intrusive::InsertChain(*this, before, element);
}

ListNode* NodeList::Remove(ListNode* element) {
    return intrusive::Unlink(*this, element);
}
