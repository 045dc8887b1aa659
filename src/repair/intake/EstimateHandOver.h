#pragma once
// The hand-over of a saved estimate to a new repair order ("生成维修单" of the estimate query):
// the repair order's window, which lives in a library above this one, is created through the
// function registry and takes the estimate through this interface.
#include "repair/intake/RepairSheetData.h"

class QWidget;

namespace repairintake {

class EstimateTaker {
public:
    virtual ~EstimateTaker() = default;
    // The order filled from the estimate: its customer (with the balance on record), vehicle,
    // times, faults, remark, other fee and lines, and the estimate's number, so that posting the
    // order marks the estimate settled.
    virtual void takeEstimate(const EstimateHead& estimate) = 0;
    // Shows the order modally until its window closes ("退出" included); the window is gone
    // afterwards.
    virtual void showModally(QWidget* parent) = 0;
};

} // namespace repairintake
