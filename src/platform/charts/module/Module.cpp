// The chart module's one entry point: the makers of its views.
#include "platform/charts/ChartViews.h"

namespace charts {
BarView* makeBarView(QWidget* parent);
LineView* makeLineView(QWidget* parent);
TrendView* makeTrendView(QWidget* parent);
PieView* makePieView(QWidget* parent);
} // namespace charts

extern "C" __attribute__((visibility("default"))) const charts::Module* drevola_charts_module()
{
    static const charts::Module m{charts::kModuleVersion, charts::makeBarView, charts::makeLineView,
                                  charts::makeTrendView, charts::makePieView};
    return &m;
}
