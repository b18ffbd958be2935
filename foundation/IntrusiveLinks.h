#pragma once
// The linking steps that both intrusive list families share (NodeList of
// ListNodes, ItemList of ListItems). The families stay separate types; these
// templates only keep the two from carrying two copies of the same steps.
// List has head, tail and count; Element has prev, next and owner.

namespace intrusive {

// Inserts the chain that starts at element (linked through next) in front of
// before, or at the end when before is null. Returns the last element
// inserted, or null, with nothing changed, when element is null, before is
// not in this list, or any element of the chain already belongs to a list or
// is the list itself (either would leave a list with dangling links).
template <class List, class Element>
Element* InsertChain(List& list, Element* before, Element* element) {
    if (!element) return nullptr;
    if (before && before->owner != &list) return nullptr;
    for (Element* e = element; e; e = e->next)
        if (e->owner || e == &list) return nullptr;

    if (before) {
        if (before->prev) {
            before->prev->next = element;
            element->prev = before->prev;
        } else {
            list.head = element;
            element->prev = nullptr;
        }
    } else if (list.tail) {
        list.tail->next = element;
        element->prev = list.tail;
    } else {
        list.head = element;
        element->prev = nullptr;
    }
    Element* last = element;
    for (Element* e = element; e; e = e->next) {
        e->owner = &list;
        ++list.count;
        last = e;
    }
    if (before) {
        last->next = before;
        before->prev = last;
    } else {
        list.tail = last;
    }
    return last;
}

// Unlinks the element and clears its links; returns it. Null, with nothing
// changed, when the element is null, the list is empty or the element is not
// in this list.
template <class List, class Element>
Element* Unlink(List& list, Element* element) {
    if (!element || !list.head || element->owner != &list) return nullptr;
    if (element->next)
        element->next->prev = element->prev;
    else
        list.tail = element->prev;
    if (element->prev)
        element->prev->next = element->next;
    else
        list.head = element->next;
    element->prev = nullptr;
    element->next = nullptr;
    element->owner = nullptr;
    --list.count;
    return element;
}

}  // namespace intrusive
