#pragma once
#include <concepts>
#include <cstddef>
#include <type_traits>

// Helpers for singly linked chains of records whose first field is the
// pointer to the next record (null ends the chain). A chain is named by its
// first record.

// Appends record (and whatever follows it) after the last record of the chain;
// returns the chain's first record, or record itself for an empty chain. A
// record that is already in the chain is refused (the chain is returned as it
// was), since linking it again would close a loop.
void* SListAppend(void* first, void* record);

// Unlinks record and clears its next pointer; returns the chain's new first
// record. A null chain or record, or a record not in the chain, returns the
// chain unchanged.
void* SListRemove(void* first, void* record);

// The first record for which predicate(record, context) returns 0; null when none.
using SListPredicate = int (*)(void* record, void* context);
void* SListFind(void* first, SListPredicate predicate, void* context);

// The record n steps from the first (0 = the first); null when the chain is shorter.
void* SListAt(void* first, int n);

// Typed forms for records that begin with `T* next`.
template <class T>
concept SListRecord = std::is_standard_layout_v<T> && requires(T t) {
    { t.next } -> std::convertible_to<T*>;
};

template <SListRecord T>
T* SListAppend(T* first, T* record) {
    static_assert(offsetof(T, next) == 0, "the next pointer must be the first field");
    return static_cast<T*>(SListAppend(static_cast<void*>(first), static_cast<void*>(record)));
}

template <SListRecord T>
T* SListRemove(T* first, T* record) {
    static_assert(offsetof(T, next) == 0, "the next pointer must be the first field");
    return static_cast<T*>(SListRemove(static_cast<void*>(first), static_cast<void*>(record)));
}

template <SListRecord T>
T* SListAt(T* first, int n) {
    static_assert(offsetof(T, next) == 0, "the next pointer must be the first field");
    return static_cast<T*>(SListAt(static_cast<void*>(first), n));
}

template <SListRecord T, class Predicate>
T* SListFind(T* first, Predicate predicate) {
    for (T* r = first; r; r = r->next)
        if (predicate(r) == 0) return r;
    return nullptr;
}
