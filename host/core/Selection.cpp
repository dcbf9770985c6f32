/*
 * Keeps the selection order as a doubly linked list threaded through arrays indexed by entry, with
 * Selected flags giving O(1) membership. The links are meaningful only for selected entries.
 * Reset, Select, Deselect and Clear all reset the goto cursor, so after any of them NextToShow
 * starts again from the first selected entry.
 */
#include "Selection.h"

#include <string.h>

#include <new>

bool CSelection::Reset(uint32_t entryCount) {
    // Allocates at least one slot, but Size still becomes entryCount, so with zero entries nothing
    // is selectable.
    uint32_t room = entryCount ? entryCount : 1;
    Next.reset(new (std::nothrow) uint32_t[room]);
    Previous.reset(new (std::nothrow) uint32_t[room]);
    Selected.reset(new (std::nothrow) uint8_t[room]);
    bool ok = Next && Previous && Selected;
    // When memory is short, Capacity and Size are both 0, so every index is rejected.
    Capacity = Size = ok ? entryCount : 0;
    if (ok) memset(Selected.get(), 0, Size);
    SelectedCount = 0;
    Head = Tail = None;
    ResetCursor();
    return ok;
}

void CSelection::Limit(uint32_t entryCount) {
    // Clearing first removes selected entries that could lie beyond the new Size; Size never grows
    // past Capacity.
    Clear();
    Size = entryCount < Capacity ? entryCount : Capacity;
}

bool CSelection::Select(uint32_t index) {
    if (index >= Size || Selected[index]) return false;
    Selected[index] = 1;
    Next[index] = None;
    Previous[index] = Tail;
    if (Tail != None) {
        Next[Tail] = index;
    } else {
        Head = index;
    }
    Tail = index;
    ++SelectedCount;
    ResetCursor();
    return true;
}

bool CSelection::Deselect(uint32_t index) {
    if (!Contains(index)) return false;
    Selected[index] = 0;
    uint32_t before = Previous[index], after = Next[index];
    if (before != None) {
        Next[before] = after;
    } else {
        Head = after;
    }
    if (after != None) {
        Previous[after] = before;
    } else {
        Tail = before;
    }
    --SelectedCount;
    ResetCursor();
    return true;
}

void CSelection::SelectAll() {
    for (uint32_t i = 0; i < Size; ++i) Select(i);
}

void CSelection::Clear() {
    // Walks only the selected list, so clearing costs the size of the selection rather than the
    // entry count.
    for (uint32_t i = Head; i != None; i = Next[i]) Selected[i] = 0;
    SelectedCount = 0;
    Head = Tail = None;
    ResetCursor();
}

std::vector<uint32_t> CSelection::Ordered() const {
    std::vector<uint32_t> order;
    order.reserve(SelectedCount);
    for (uint32_t i = Head; i != None; i = Next[i]) order.push_back(i);
    return order;
}

bool CSelection::NextToShow(uint32_t* index) {
    if (SelectedCount == 0) return false;
    // Restarts at Head after the last entry or after a change has reset the cursor; with three
    // selected, calls give the first, second and third entry, then the first again.
    if (GotoCursor > SelectedCount - 1 || GotoEntry == None) {
        GotoCursor = 0;
        GotoEntry = Head;
    }
    *index = GotoEntry;
    ++GotoCursor;
    GotoEntry = Next[GotoEntry];
    return true;
}

void CSelection::ResetCursor() {
    GotoCursor = 0;
    GotoEntry = None;
}
