#pragma once
// The chart views and what the chart windows ask of them. The views live in the chart module
// ("drevola-charts.so" beside the program, on Qt Charts), opened on the first chart made, so the
// program starts without Qt Charts and its OpenGL libraries. No Qt Charts type appears here.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace charts {

struct BarItem {
    QString label;
    double value = 0;
};

struct PointItem {
    QString label;
    double value = 0;
};

struct SliceItem {
    QString label; // shown beside the slice
    double value = 0;
    QColor color;
};

// Each view is a widget made with a parent, which owns and deletes it.
class BarView {
public:
    virtual ~BarView() = default;
    virtual QWidget* widget() = 0;
    virtual void setColors(const QList<QColor>& colors) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void setMarkDecimals(int decimals) = 0;
    virtual void setBars(const QList<BarItem>& bars) = 0;
    virtual QString category(int index) const = 0;
    virtual double drawnValue(int index) const = 0;
    virtual QColor drawnColor(int index) const = 0;
    virtual QString markText(int index) const = 0;
    virtual bool labelsUpright() const = 0;
};

class LineView {
public:
    virtual ~LineView() = default;
    virtual QWidget* widget() = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual QString title() const = 0;
    virtual void setPoints(const QList<PointItem>& points) = 0;
    virtual double drawnValue(int index) const = 0;
    virtual QColor drawnColor(int index) const = 0;
    virtual QStringList axisLabels() const = 0;
    virtual bool marksShown() const = 0;
};

// The trend line: points added one by one, a repeated label keeping a place of its own.
class TrendView {
public:
    virtual ~TrendView() = default;
    virtual QWidget* widget() = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual QString title() const = 0;
    virtual void addPoint(double value, const QString& label, const QColor& color) = 0;
    virtual int pointCount() const = 0;
    virtual double pointValue(int index) const = 0;
    virtual QColor pointColor(int index) const = 0;
};

class PieView {
public:
    virtual ~PieView() = default;
    virtual QWidget* widget() = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual QString title() const = 0;
    virtual void setSlices(const QList<SliceItem>& slices) = 0;
    virtual int sliceCount() const = 0;
    // As drawn, read back from the series.
    virtual QString sliceLabel(int index) const = 0;
    virtual double sliceValue(int index) const = 0;
    virtual QColor sliceColor(int index) const = 0;
};

// What the module hands over: one maker per view.
struct Module {
    int version = 0;
    BarView* (*bar)(QWidget* parent) = nullptr;
    LineView* (*line)(QWidget* parent) = nullptr;
    TrendView* (*trend)(QWidget* parent) = nullptr;
    PieView* (*pie)(QWidget* parent) = nullptr;
};

inline constexpr int kModuleVersion = 1;
inline constexpr const char* kModuleFile = "drevola-charts.so";
inline constexpr const char* kModuleEntry = "drevola_charts_module";

// The module, opened on the first call: $DREVOLA_CHARTS (the build's tests), else
// "drevola-charts.so" beside the program. Null when it cannot be opened; the first such call
// tells the user why, once per process.
const Module* module();
// Why the module could not be opened (empty while it could).
QString moduleError();
// In place of a view when the module cannot be opened: the reason, centred.
QWidget* missingView(QWidget* parent);

} // namespace charts
