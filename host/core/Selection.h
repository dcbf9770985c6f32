// The selected entries of the open archive in the order in which they were selected.
// Every change is O(1) (a list threaded through per-entry links), so selecting or
// deselecting hundreds of thousands of rows one by one stays linear.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

class CSelection {
public:
    // Room for entryCount entries, nothing selected; false when memory is short.
    bool Reset(uint32_t entryCount);
    // Fewer entries than Reset made room for (a FormLib lowered its count).
    void Limit(uint32_t entryCount);

    // Appends index unless it is already selected; false when nothing changed.
    bool Select(uint32_t index);
    // Removes index, keeping the order of the others; false when it was not selected.
    bool Deselect(uint32_t index);
    // Appends every entry not yet selected, in ascending order.
    void SelectAll();
    void Clear();

    uint32_t Count() const { return SelectedCount; }
    bool Contains(uint32_t index) const { return index < Size && Selected[index]; }
    // The selected entry indices in selection order.
    std::vector<uint32_t> Ordered() const;

    // "Перейти": the entry at the cursor, then the cursor moves on, starting over
    // after the last. False when nothing is selected.
    bool NextToShow(uint32_t* index);
    void ResetCursor();

private:
    static const uint32_t None = 0xFFFFFFFF;

    uint32_t Capacity = 0;
    uint32_t Size = 0;
    uint32_t SelectedCount = 0;
    uint32_t Head = None;
    uint32_t Tail = None;
    std::unique_ptr<uint32_t[]> Next;
    std::unique_ptr<uint32_t[]> Previous;
    std::unique_ptr<uint8_t[]> Selected;
    uint32_t GotoCursor = 0;
    uint32_t GotoEntry = None;
};
