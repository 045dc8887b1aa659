/*
 * Looks a pressed key up by scanning the table in order, so the first match wins.
 */
#include "platform/forms/KeyTable.h"

#include <QKeyEvent>

namespace formkit {

bool runKey(const QKeyEvent* event, KeyActions keys)
{
    // Shift+F5 stops here, while keypad Enter carries only the masked-out bit.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    for (const auto& [key, action] : keys) {
        if (key == event->key()) {
            action();
            return true;
        }
    }
    return false;
}

} // namespace formkit
