/*
 * Shows the pages of a report one at a time as images and offers printing, page setup and export.
 * Toolbar, keys and zoom box change the page index or the zoom and lead to a single drawing step,
 * which also brings the page label and buttons up to date. The report is shared with the caller,
 * not owned: page setup and PDF export make it prepare its pages again, after which the page index
 * must be brought back into range before drawing. The pages are expected to be prepared before the
 * dialog is built, since the constructor already draws.
 */
#include "platform/report/PreviewDialog.h"

#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/report/Report.h"
#include "platform/ScreenFit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

// The report is held as a bare pointer that the actions use later, so it must outlive the dialog.
PreviewDialog::PreviewDialog(Report* report, QWidget* parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("PreviewDialog"));
    const QString name = report->reportTemplate() ? report->reportTemplate()->name : QString();
    setWindowTitle(name.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + name);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    screenfit::resizeWithin(this, QSize(1000, 760));

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const char* objectName, const QString& text, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(objectName));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction* print = add("actPrint", QStringLiteral("打印"), [this] { m_report->printWithDialog(this); });
    print->setShortcut(QKeySequence::Print);
    add("actPageSetup", QStringLiteral("页面设置"), [this] { pageSetup(); });
    add("actExportPdf", QStringLiteral("导出PDF"), [this] { exportPdf(); });
    add("actExportXlsx", QStringLiteral("导出Excel"), [this] { exportXlsx(); });
    bar->addSeparator();
    m_first = add("actFirst", QStringLiteral("首页"), [this] { setCurrentPage(0); });
    m_prev = add("actPrev", QStringLiteral("上一页"), [this] { setCurrentPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(m_pageLabel);
    m_next = add("actNext", QStringLiteral("下一页"), [this] { setCurrentPage(m_page + 1); });
    m_last = add("actLast", QStringLiteral("末页"), [this] { setCurrentPage(m_report->pageCount() - 1); });
    bar->addSeparator();
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    // The item data is the zoom itself: a positive number is a scale, 0 fits the page width and -1
    // fits the whole page. render tells the modes apart by sign, so new entries must keep to this.
    for (int pct : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(pct), pct / 100.0);
    m_zoomBox->addItem(QStringLiteral("页宽"), 0.0);
    m_zoomBox->addItem(QStringLiteral("整页"), -1.0);
    m_zoomBox->setCurrentIndex(2);
    // activated fires only on a user's choice, so setZoom can set the index of the box without
    // being called again.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    add("actClose", QStringLiteral("关闭"), [this] { accept(); });

    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("pageView"));
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the label, which is why it was created without a parent.
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    render();
}

// Out-of-range pages are clamped, so the buttons and keys may ask for one before the first or
// after the last; with no pages the index is 0. The same page is not drawn again unless nothing is
// showing yet, and a new page starts at its top.
void PreviewDialog::setCurrentPage(int page)
{
    const int n = m_report->pageCount();
    page = qBound(0, page, qMax(0, n - 1));
    if (page == m_page && !m_view->pixmap().isNull())
        return;
    m_page = page;
    render();
    m_scroll->verticalScrollBar()->setValue(0);
}

// A zoom that is not in the list still applies; the box then keeps its former entry.
void PreviewDialog::setZoom(double zoom)
{
    m_zoom = zoom;
    const int i = m_zoomBox->findData(zoom);
    if (i >= 0)
        m_zoomBox->setCurrentIndex(i);
    render();
}

// Draws the current page at the current zoom. It does not check the index itself, so callers must
// bring m_page into range first. A page without a size clears the view but still updates the
// buttons.
void PreviewDialog::render()
{
    const QSizeF mm = m_report->pageSize(m_page);
    if (mm.isEmpty()) {
        m_view->clear();
        updateActions();
        return;
    }
    const double screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    double zoom = m_zoom;
    // Keeps 24 pixels free in each direction, so a fitted page does not touch the edges of the
    // view.
    const QSize avail = m_scroll->viewport()->size() - QSize(24, 24);
    // Millimetres to pixels at 100%: a 210 mm page at 96 dpi is 210 / 25.4 * 96, about 794 pixels.
    // If 976 pixels are available, fitting the width gives a zoom of about 1.23.
    const double pxW = mm.width() / 25.4 * screenDpi, pxH = mm.height() / 25.4 * screenDpi;
    if (m_zoom == 0)
        zoom = avail.width() / pxW;
    else if (m_zoom < 0)
        zoom = qMin(avail.width() / pxW, avail.height() / pxH);
    // The lower bound also catches a view smaller than the reserved 24 pixels, where the fitted
    // zoom would be zero or negative.
    zoom = qBound(0.1, zoom, 8.0);
    m_effectiveZoom = zoom;
    const double ratio = devicePixelRatioF();
    // The image is drawn in device pixels and the label sized in logical ones: with a ratio of 2
    // it has twice the pixels on the same area and stays sharp. The label needs the explicit
    // resize because the scroll area does not size it.
    QImage img = m_report->pageImage(m_page, screenDpi * zoom * ratio);
    img.setDevicePixelRatio(ratio);
    m_view->setPixmap(QPixmap::fromImage(img));
    m_view->resize(img.size() / ratio);
    updateActions();
}

void PreviewDialog::updateActions()
{
    const int n = m_report->pageCount();
    // Pages count from 0 inside and from 1 on the label; an empty report shows 0 of 0, and all
    // four buttons are then disabled.
    m_pageLabel->setText(QStringLiteral("第%1页/共%2页").arg(n ? m_page + 1 : 0).arg(n));
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < n - 1);
    m_last->setEnabled(m_page < n - 1);
}

void PreviewDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the two fitting modes depend on the window size; a fixed scale needs no new image.
    if (m_zoom <= 0)
        render();
}

void PreviewDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return;
    case Qt::Key_Home:
        setCurrentPage(0);
        return;
    case Qt::Key_End:
        setCurrentPage(m_report->pageCount() - 1);
        return;
    default:
        // Other keys go to QDialog, which among other things closes the dialog on Escape.
        QDialog::keyPressEvent(event);
    }
}

void PreviewDialog::pageSetup()
{
    const PageSpec spec = m_report->page();
    // The printer object only carries the layout into the setup dialog and the choice back out;
    // nothing is printed with it.
    QPrinter printer(QPrinter::HighResolution);
    QPageLayout layout = Report::pageLayout(spec.orientedSize(), spec);
    layout.setMargins(spec.margins);
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QPageLayout chosen = printer.pageLayout();
    PageSpec next = spec;
    const QSizeF portrait = chosen.pageSize().size(QPageSize::Millimeter);
    next.landscape = chosen.orientation() == QPageLayout::Landscape;
    const QString key = chosen.pageSize().key();
    bool named = false;
    for (const char* n : {"A3", "A4", "A5", "A6", "B5", "Letter", "Legal"}) {
        if (key == QLatin1String(n)) {
            next.size = QLatin1String(n);
            named = true;
        }
    }
    // A size outside the list is stored as "custom", with the width and height below giving its
    // measure.
    if (!named)
        next.size = QStringLiteral("custom");
    // The sides are stored upright, the shorter as width, and landscape alone carries the turn:
    // 297 x 210 becomes 210 x 297.
    next.width = qMin(portrait.width(), portrait.height());
    next.height = qMax(portrait.width(), portrait.height());
    next.margins = chosen.margins(QPageLayout::Millimeter);
    m_report->setPage(next);
    // New paper can change the number of pages, so they are prepared again and the index is
    // clamped: on the fifth page with only three left, index 4 becomes 2.
    m_report->prepare();
    m_page = qBound(0, m_page, qMax(0, m_report->pageCount() - 1));
    render();
}

QString PreviewDialog::defaultFileName(const QString& suffix) const
{
    QString name = m_report->reportTemplate() ? m_report->reportTemplate()->name : QString();
    if (name.isEmpty())
        name = QStringLiteral("报表");
    return QDir::home().filePath(name + suffix);
}

bool PreviewDialog::exportPdfTo(const QString& path)
{
    QString error;
    // The index is noted before the export and clamped to the newly prepared pages afterwards, on
    // failure too, so the user stays on the same page where it still exists.
    const int page = m_page;
    const bool ok = m_report->exportPdf(path, &error);
    m_report->prepare(); // the export prepared its own pages; keep the view's in step
    m_page = qBound(0, page, qMax(0, m_report->pageCount() - 1));
    render();
    msg::info(ok ? QStringLiteral("导出完成！") : QStringLiteral("导出失败：") + error, msg::kInfoCaption, this);
    return ok;
}

bool PreviewDialog::exportXlsxTo(const QString& path)
{
    QString error;
    const bool ok = m_report->exportXlsx(path, &error);
    msg::info(ok ? QStringLiteral("导出完成！") : QStringLiteral("导出失败：") + error, msg::kInfoCaption, this);
    return ok;
}

void PreviewDialog::exportPdf()
{
    QString path = files::saveFile(this, QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"),
                                   defaultFileName(QStringLiteral(".pdf")));
    // An empty path means no file was chosen. The suffix test ignores case, so a name ending in
    // ".PDF" is not given a second suffix.
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    exportPdfTo(path);
}

void PreviewDialog::exportXlsx()
{
    QString path = files::saveFile(this, QStringLiteral("导出Excel"), QStringLiteral("Excel 文件 (*.xlsx)"),
                                   defaultFileName(QStringLiteral(".xlsx")));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    exportXlsxTo(path);
}

} // namespace report
