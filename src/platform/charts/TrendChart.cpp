#include "platform/charts/TrendChart.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGuiApplication>
#include <QLineSeries>
#include <QScreen>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

TF_p_jjfx_tb::TF_p_jjfx_tb(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_p_jjfx_tb"));
    setWindowTitle(QStringLiteral("价格走势图"));
    setFixedSize(760, 460);
    Chart3 = new QChart;
    Chart3->legend()->hide();
    BarSeries2 = new QLineSeries(Chart3);
    BarSeries2->setObjectName(QStringLiteral("BarSeries2"));
    BarSeries2->setColor(Qt::red);
    BarSeries2->setPointsVisible(false);
    BarSeries2->setPointLabelsVisible(true);
    BarSeries2->setPointLabelsFormat(QStringLiteral("@yPoint"));
    BarSeries2->setPointLabelsClipping(false);
    Chart3->addSeries(BarSeries2);
    m_axisX = new QBarCategoryAxis(Chart3);
    m_axisY = new QValueAxis(Chart3);
    Chart3->addAxis(m_axisX, Qt::AlignBottom);
    Chart3->addAxis(m_axisY, Qt::AlignLeft);
    BarSeries2->attachAxis(m_axisX);
    BarSeries2->attachAxis(m_axisY);
    view = new QChartView(Chart3, this);
    view->setObjectName(QStringLiteral("Chart3"));
    view->setRenderHint(QPainter::Antialiasing);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(view);
}

void TF_p_jjfx_tb::setTitle(const QString& title)
{
    Chart3->setTitle(title);
}

void TF_p_jjfx_tb::addPoint(double value, const QString& label, const QColor& color)
{
    const int index = pointCount();
    BarSeries2->append(index, value);
    BarSeries2->setPointConfiguration(index, QXYSeries::PointConfiguration::Color, color);
    m_labels << label;
    m_colors << color;
    // A repeated label gets a place of its own.
    QString category = label.isNull() ? QStringLiteral("") : label; // the axis drops null labels
    while (m_categories.contains(category))
        category += QChar(0x200B);
    m_categories.insert(category);
    m_axisX->append(category);
    m_low = index == 0 ? value : std::min(m_low, value);
    m_high = index == 0 ? value : std::max(m_high, value);
    const double pad = std::max((m_high - m_low) * 0.1, std::abs(m_high) * 0.05 + 0.5);
    m_axisY->setRange(std::min(0.0, m_low - pad), m_high + pad);
}

int TF_p_jjfx_tb::pointCount() const { return BarSeries2->count(); }
double TF_p_jjfx_tb::pointValue(int index) const { return BarSeries2->at(index).y(); }
QString TF_p_jjfx_tb::pointLabel(int index) const { return m_labels.value(index); }

QColor TF_p_jjfx_tb::pointColor(int index) const
{
    return BarSeries2->pointConfiguration(index).value(QXYSeries::PointConfiguration::Color).value<QColor>();
}

void TF_p_jjfx_tb::showEvent(QShowEvent* event)
{
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
