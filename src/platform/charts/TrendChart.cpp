/*
 * Builds a fixed-size dialog around the module's trend view and fills it point by point. Each
 * point goes into three parallel lists and straight on to the view, so the value and colour
 * readers can answer from the lists when there is no view.
 */
#include "platform/charts/TrendChart.h"

#include "platform/charts/ChartViews.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TF_p_jjfx_tb::TF_p_jjfx_tb(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_p_jjfx_tb"));
    setWindowTitle(QStringLiteral("价格走势图"));
    setFixedSize(760, 460);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    if (const charts::Module* m = charts::module()) {
        m_view = m->trend(this);
        v->addWidget(m_view->widget());
    } else {
        v->addWidget(charts::missingView(this));
    }
}

void TF_p_jjfx_tb::setTitle(const QString& title)
{
    m_title = title;
    if (m_view)
        m_view->setTitle(title);
}

void TF_p_jjfx_tb::addPoint(double value, const QString& label, const QColor& color)
{
    m_labels << label;
    m_values << value;
    m_colors << color;
    if (m_view)
        m_view->addPoint(value, label, color);
}

QString TF_p_jjfx_tb::title() const { return m_view ? m_view->title() : m_title; }
double TF_p_jjfx_tb::pointValue(int index) const { return m_view ? m_view->pointValue(index) : m_values.value(index); }
QColor TF_p_jjfx_tb::pointColor(int index) const { return m_view ? m_view->pointColor(index) : m_colors.value(index); }

void TF_p_jjfx_tb::showEvent(QShowEvent* event)
{
    // Centres the dialog on its screen at each show. With a free area of 1920 x 1040 at (0, 0),
    // (959, 519) less the dialog's own centre (379, 229) puts its corner at (580, 290).
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
