#pragma once
// The function keys a window answers in its own keyPressEvent, as a table of key and action.
#include <functional>
#include <initializer_list>
#include <utility>

class QKeyEvent;

namespace formkit {

using KeyActions = std::initializer_list<std::pair<int, std::function<void()>>>;

// Runs the action keys give an unmodified key (the keypad aside); false when the key has none or
// a modifier is held (the window then passes the event on).
bool runKey(const QKeyEvent* event, KeyActions keys);

} // namespace formkit
