/*
 * Owns linked items and finds them by index. Insert and Remove leave the link work to the shared
 * templates. Clear relies on the item's destructor calling Remove, which moves head on to the next
 * item and so ends the loop.
 */
#include "foundation/ItemList.h"

#include "foundation/IntrusiveLinks.h"

ListItem::~ListItem() {
    if (owner) owner->Remove(this);
}

ItemList::~ItemList() {
    Clear();
}

void ItemList::Clear() {
    // Each item's destructor takes it out of the list.
    while (head) delete head;
}

void ItemList::Insert(ListItem* before, ListItem* item) {
    intrusive::InsertChain(*this, before, item);
}

ListItem* ItemList::Remove(ListItem* item) {
    return intrusive::Unlink(*this, item);
}

ListItem* ItemList::At(int32_t index) const {
    const int32_t n = count;
    if (index >= 0) {
        if (index >= n) return nullptr;
        ListItem* p;
        // With 10 items, index 7 starts at the tail and takes 10 - 7 - 1 = 2 steps back.
        if (index > n / 2) {
            p = tail;
            for (int32_t i = n - index - 1; i > 0; --i) p = p->prev;
        } else {
            p = head;
            for (int32_t i = index; i > 0; --i) p = p->next;
        }
        return p;
    }
    // Distance from the tail, computed without overflow for the most negative index.
    const int64_t back = -static_cast<int64_t>(index) - 1;
    // With 10 items, -10 gives back 9, the head, and -11 gives 10, which is outside.
    if (back >= n) return nullptr;
    ListItem* p;
    if (back > n / 2) {
        p = head;
        for (int64_t i = n - back - 1; i > 0; --i) p = p->next;
    } else {
        p = tail;
        for (int64_t i = back; i > 0; --i) p = p->prev;
    }
    return p;
}
