#pragma once
// The rights check that shows the refusal dialog.
#include "core/RightSlots.h"

#include <QDialog>

namespace rights {

// Checks and, when refused, shows the refusal dialog. True when the action may run.
bool check(int slot, int position, QWidget* parent = nullptr);
inline bool check(Right r, QWidget* parent = nullptr) { return r.none() || check(r.slot, r.position, parent); }

} // namespace rights

// Refusal dialog "提示": "您没有权限操作该功能！".
class TF_Popedom : public QDialog {
    Q_OBJECT
public:
    explicit TF_Popedom(QWidget* parent = nullptr);
};
