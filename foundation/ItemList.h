#pragma once
#include <cstdint>

class ItemList;

// Element of the second intrusive list family. A separate type from ListNode,
// so an element of one family never goes into a list of the other.
class ListItem {
public:
    ListItem() = default;
    virtual ~ListItem();
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

    ListItem* prev = nullptr;
    ListItem* next = nullptr;
    ItemList* owner = nullptr;
};

// A list of ListItems that can index from either end.
class ItemList : public ListItem {
public:
    ItemList() = default;
    ~ItemList() override;

    // Deletes every item, head first.
    void Clear();

    // Inserts the chain that starts at item in front of before (null: at the
    // end). Does nothing when item is null, when any item of the chain already
    // belongs to a list or is this list, or when before is not in this list.
    void Insert(ListItem* before, ListItem* item);

    // Unlinks the item and clears its links; returns it. Null, with nothing
    // changed, when the list is empty, the item is null or not in this list.
    ListItem* Remove(ListItem* item);

    // 0 = head, 1 = the one after it ...; -1 = tail, -2 the one before it ...
    // Null outside the list. Walks from the nearer end.
    ListItem* At(int32_t index) const;

    ListItem* head = nullptr;
    ListItem* tail = nullptr;
    int32_t count = 0;
};
