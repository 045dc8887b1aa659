#pragma once
// Code that waits for work done elsewhere (a read on a reader thread, a gateway call) while the
// interface thread goes on handling events in a loop of its own. An event handled there comes
// before the waiting code's next step; what must come after it asks to run once the wait is over.
#include <functional>

namespace eventwait {

// Marks a wait on the interface thread for its life.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// How many waits are under way, the outer ones included.
int depth();

// Posts work to the event loop once no more than depth waits are under way: at once when none
// more are.
void whenDepthAtMost(int depth, std::function<void()> work);

} // namespace eventwait
