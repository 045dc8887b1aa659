#pragma once
// A box that refuses what was typed into it when it is left (the number and date boxes), and what
// keeps a command from reading it meanwhile.
#include <QString>

namespace widgets {

// While the box that holds the focus holds what it refuses, no command of its window runs,
// however it comes: Enter in the box (whatever else listens to it there), a shortcut, or a press
// on a button or the menu bar that takes no focus, so that the box is never left. A press that
// takes the focus leaves the box, which refuses and takes the focus back: that press goes no
// further either, so its click never completes. The refusal is shown once each time, the box
// keeping the focus. One filter on the application, installed with the first box, does this for
// every box.
class RefusingBox {
public:
    RefusingBox();
    virtual ~RefusingBox();
    RefusingBox(const RefusingBox&) = delete;
    RefusingBox& operator=(const RefusingBox&) = delete;

    // True while the box holds a text it refuses when left.
    virtual bool holdsRefused() const = 0;
    // Shows the refusal; the box keeps (takes back) the focus with its text selected.
    virtual void showRefusal() = 0;
};

} // namespace widgets
