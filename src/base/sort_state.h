#pragma once
// The sort state of a list header, shared by the list widgets and the rows they sort.

namespace bidmoor {

// A click on a new column sorts it ascending, a click on the sort column toggles its direction.
struct SortState {
    int column = -1;
    bool ascending = true;

    void Click(int clicked) {
        ascending = clicked != column || !ascending;
        column = clicked;
    }
};

} // namespace bidmoor
