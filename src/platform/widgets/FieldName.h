#pragma once
// The name of the field a box edits, for the refusal of what was typed into it.
#include <QString>

class QWidget;

namespace widgets {

// The title of the grid column a cell editor edits, the caption whose buddy the box is, or the
// caption before the box in its row or in the row holding its row ("查询日期：" reads "查询日期", a
// check box's text, "查询日期（至）" for the second box of a range); empty when there is none.
QString fieldNameOf(const QWidget* box);

} // namespace widgets
