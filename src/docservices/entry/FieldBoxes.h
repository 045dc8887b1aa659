#pragma once
// Where a refused field's box stands in a form: a table of field and box.
#include "docservices/entry/SaveFlow.h"

#include <initializer_list>
#include <utility>

class QWidget;

namespace docentry {

using FieldBoxes = std::initializer_list<std::pair<Field, QWidget*>>;

// The box boxes gives field; none when the table lacks it (the focus then stays).
inline QWidget* boxOf(Field field, FieldBoxes boxes)
{
    for (const auto& [f, box] : boxes)
        if (f == field)
            return box;
    return nullptr;
}

} // namespace docentry
