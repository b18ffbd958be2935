/*
 * Handles singly linked lists of records that begin with their next pointer. Nothing is allocated
 * or freed here. SListAppend and SListRemove return the first record, which the caller must store
 * because it can change.
 */
#include "foundation/SList.h"

#include <cstring>

namespace {
// The first field of a record is its next pointer; read and written by bytes
// so any record type can be walked.
void* NextOf(void* record) {
    void* next;
    std::memcpy(&next, record, sizeof next);
    return next;
}

void SetNext(void* record, void* next) {
    std::memcpy(record, &next, sizeof next);
}
}  // namespace

void* SListAppend(void* first, void* record) {
    if (!first) return record;
    if (!record) return first;
    void* last = first;
    for (;;) {
        // A record already in the list stays where it is; linking it again would close a loop.
        if (last == record) return first;
        void* next = NextOf(last);
        if (!next) break;
        last = next;
    }
    // The record's own next pointer is kept, so a whole chain can be appended.
    SetNext(last, record);
    return first;
}

void* SListRemove(void* first, void* record) {
    if (!first || !record) return first;
    if (first == record) {
        void* second = NextOf(record);
        // Cleared so that a later append does not bring the old followers along.
        SetNext(record, nullptr);
        return second;
    }
    for (void* p = first; p;) {
        void* next = NextOf(p);
        if (next == record) {
            SetNext(p, NextOf(record));
            SetNext(record, nullptr);
            return first;
        }
        p = next;
    }
    return first;
}

// The predicate returns 0 for a match, as a comparison function does for equal.
void* SListFind(void* first, SListPredicate predicate, void* context) {
    for (void* p = first; p; p = NextOf(p))
        if (predicate(p, context) == 0) return p;
    return nullptr;
}

void* SListAt(void* first, int n) {
    if (n < 0) return nullptr;
    void* p = first;
    // Stops at the end of the list with p null, so an index past the last record gives null.
    for (; p && n > 0; --n) p = NextOf(p);
    return p;
}
