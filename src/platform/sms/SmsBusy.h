#pragma once
// Gateway calls from a window: the call runs on a worker thread while the window's event loop
// keeps running, under a wait cursor and, after a short moment, a modal busy indicator
// (objectName "SmsBusy") that takes the input until the call returns.
#include <QString>
#include <functional>
#include <type_traits>

class QWidget;

namespace sms {

// Runs work off the GUI thread and returns when it has finished; an exception of work is rethrown
// here. work must not touch widgets or the database connection of the GUI thread.
void runBusy(QWidget* parent, const std::function<void()>& work);

template <class F>
auto busyCall(QWidget* parent, F&& work) -> std::invoke_result_t<F>
{
    using T = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<T>) {
        runBusy(parent, std::function<void()>(std::forward<F>(work)));
    } else {
        T result{};
        runBusy(parent, [&] { result = work(); });
        return result;
    }
}

} // namespace sms
