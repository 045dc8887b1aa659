/*
 * Holds a template with its variables, datasets and images, and carries them through layout to
 * screen images, PDF, printer or .xlsx. Setting a template clears the data, so data is filled in
 * afterwards. prepare() then lays out the pages and builds the painter that pageImage and
 * paintPage depend on; exportPdf and print call it themselves and so use the current data. A
 * failed load empties the report and leaves its message in m_error, which the methods that talk to
 * the user display.
 */
#include "platform/report/Report.h"

#include "platform/MessageBox.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/TemplateFiles.h"
#include "platform/report/XlsxExport.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace report {

namespace {

// The match is case-sensitive; a name not listed gives Custom, and pageLayout then goes by the
// measured size.
QPageSize::PageSizeId namedId(const QString& name)
{
    static const QHash<QString, QPageSize::PageSizeId> ids = {
        {QStringLiteral("A3"), QPageSize::A3}, {QStringLiteral("A4"), QPageSize::A4},
        {QStringLiteral("A5"), QPageSize::A5}, {QStringLiteral("A6"), QPageSize::A6},
        {QStringLiteral("B5"), QPageSize::B5}, {QStringLiteral("Letter"), QPageSize::Letter},
        {QStringLiteral("Legal"), QPageSize::Legal}};
    return ids.value(name, QPageSize::Custom);
}

// Qt's PDF engine (also behind QPrinter) takes two 10 MB buffers for every page it writes. By
// default glibc maps and unmaps them page after page and a long document spends most of its time
// in page faults; keeping them in the heap makes a 2,000-line document about twice as fast.
void keepPageBuffers()
{
#ifdef __GLIBC__
    // The static initialiser runs this once per process. Both limits lie above the two 10 MB
    // buffers, so freed ones stay in the heap for the next page.
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(done);
#endif
}

} // namespace

Report::Report() = default;
Report::~Report() = default;

// Drops the previous template too, so that a failed load cannot end in printing the report loaded
// before it.
void Report::fail(const QString& text)
{
    clearData();
    m_tpl.reset();
    m_page.reset();
    m_pages.clear();
    m_painter.reset();
    m_error = text;
}

bool Report::loadKind(const QString& kind)
{
    const QString caption = kindCaption(kind);
    const QString path = findTemplate(kind);
    if (path.isEmpty()) {
        fail(QStringLiteral("找不到“%1”的报表模板文件 report/%2，不能预览和打印。").arg(caption, templateFileName(kind)));
        return false;
    }
    QString error;
    auto t = Template::load(path, &error);
    if (!t) {
        fail(QStringLiteral("“%1”的报表模板文件有误，不能预览和打印。\n%2\n%3").arg(caption, path, error));
        return false;
    }
    setTemplate(*t);
    return true;
}

bool Report::loadFile(const QString& path)
{
    // Checked apart from parsing, so a missing file gets its own message; a directory is refused
    // here as well.
    if (!QFileInfo(path).isFile()) {
        fail(QStringLiteral("找不到报表模板文件 %1，不能预览和打印。").arg(path));
        return false;
    }
    QString error;
    auto t = Template::load(path, &error);
    if (!t) {
        fail(QStringLiteral("报表模板文件有误，不能预览和打印。\n%1\n%2").arg(path, error));
        return false;
    }
    setTemplate(*t);
    return true;
}

// Also discards a page set by setPage, so that the new template's own page applies. Call it before
// setting data.
void Report::setTemplate(const Template& tpl)
{
    clearData();
    m_tpl = tpl;
    m_page.reset();
    m_pages.clear();
    m_painter.reset();
    m_error.clear();
}

// Names differ only by case-insensitive key. Setting "Items" and then "ITEMS" replaces the data
// but keeps the first spelling and position for the .xlsx export. The prepared input holds plain
// pointers to the sets, so prepare() must run again before the next paint.
void Report::setDataSet(const QString& name, const DataSet& data)
{
    const QString key = name.toLower();
    if (!m_data.contains(key))
        m_dataNames << name;
    m_data.insert(key, std::make_shared<DataSet>(data));
}

// Null for an unknown name. The report owns the result, which should not be kept past clearData()
// or a replacement of that set.
const DataSet* Report::dataSet(const QString& name) const
{
    const auto it = m_data.find(name.toLower());
    return it == m_data.end() ? nullptr : it->get();
}

// Pages and painter go too, since they were built from this data; the template and a page set by
// setPage stay.
void Report::clearData()
{
    m_vars.clear();
    m_data.clear();
    m_dataNames.clear();
    m_images.clear();
    m_pages.clear();
    m_painter.reset();
}

// A page set by setPage wins over the template's; without either, defaults apply.
PageSpec Report::page() const
{
    if (m_page)
        return *m_page;
    return m_tpl ? m_tpl->page : PageSpec{};
}

void Report::setPage(const PageSpec& page) { m_page = page; }

// Qt takes the size in portrait form with the orientation apart, so 297 x 210 becomes 210 x 297
// plus landscape. Margins are zero because the painter adds them itself.
QPageLayout Report::pageLayout(const QSizeF& mm, const PageSpec& spec)
{
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait(qMin(mm.width(), mm.height()), qMax(mm.width(), mm.height()));
    QPageSize size;
    const QPageSize::PageSizeId id = namedId(spec.size);
    // The name counts only if it agrees with the real size in whole millimetres. A continuous page
    // named A4 that grew to 210 x 400 gets a custom size instead.
    if (id != QPageSize::Custom && QPageSize(id).size(QPageSize::Millimeter).toSize() == portrait.toSize())
        size = QPageSize(id);
    else
        size = QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Fails only without a template. Changes to data or page made afterwards need another call to be
// laid out.
bool Report::prepare()
{
    m_pages.clear();
    // The painter refers to m_input, so it goes before that is rebuilt.
    m_painter.reset();
    if (!m_tpl)
        return false;
    // A copy, so a later setPage does not alter the page under the prepared layout.
    m_usedPage = page();
    m_input = RenderInput{};
    m_input.tpl = &*m_tpl;
    m_input.page = &m_usedPage;
    m_input.variables = &m_vars;
    for (auto it = m_data.begin(); it != m_data.end(); ++it)
        m_input.datasets.insert(it.key(), it->get());
    m_input.images = m_images;
    // Taken once, so all pages show the same time.
    m_input.now = QDateTime::currentDateTime();
    m_pages = layoutPages(*m_tpl, m_usedPage, m_input.datasets);
    m_painter = std::make_unique<PagePainter>(m_input);
    return true;
}

QSizeF Report::pageSize(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].size : QSizeF();
}

void Report::paintPage(int index, QPainter& painter, double dotsPerMm)
{
    if (m_painter)
        m_painter->paint(painter, m_pages, index, dotsPerMm);
}

// Returns a null image for a bad index or before prepare(). At 96 dpi a 210 x 297 mm page becomes
// 794 x 1123 pixels.
QImage Report::pageImage(int index, double dpi)
{
    const QSizeF mm = pageSize(index);
    if (mm.isEmpty())
        return {};
    QImage img(qMax(1, qRound(mm.width() / 25.4 * dpi)), qMax(1, qRound(mm.height() / 25.4 * dpi)),
               QImage::Format_RGB32);
    // Must be set before painting: font sizes are in points and become pixels through the image's
    // own dpi, so text would not match the boxes otherwise.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(index, p, dpi / 25.4);
    return img;
}

bool Report::exportPdf(const QString& path, QString* error)
{
    if (!prepare()) {
        if (error)
            *error = m_error;
        return false;
    }
    keepPageBuffers();
    QPdfWriter pdf(path);
    pdf.setCreator(QStringLiteral("drevola"));
    pdf.setTitle(m_tpl->name);
    // Set before begin(), because the first page starts there. Index 0 exists after a successful
    // prepare().
    pdf.setPageLayout(pageLayout(m_pages[0].size, m_usedPage));
    QPainter p;
    if (!p.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    const double dpm = pdf.resolution() / 25.4;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i > 0) {
            // Continuous pages can differ in height. The layout has to change before newPage() to
            // apply to the page being started.
            if (m_pages[i].size != m_pages[i - 1].size)
                pdf.setPageLayout(pageLayout(m_pages[i].size, m_usedPage));
            pdf.newPage();
        }
        paintPage(i, p, dpm);
    }
    // Ending the painter completes the document, so a failure can still surface after the last
    // page.
    if (!p.end()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    return true;
}

// Prepares again, then prints the printer's page range. Pass keepPrinterLayout when the user has
// already chosen paper and orientation.
bool Report::print(QPrinter* printer, bool keepPrinterLayout)
{
    if (!prepare())
        return false;
    // Puts the origin at the paper's corner, from which the painter measures; margins would be
    // counted twice otherwise.
    printer->setFullPage(true);
    if (!keepPrinterLayout)
        printer->setPageLayout(pageLayout(m_pages[0].size, m_usedPage));
    printer->setDocName(m_tpl->name);
    // Page numbers are 1-based and 0 means no range was chosen. A range of 2 to 5 in a 3-page
    // report is cut to 2 to 3, indexes 1 and 2.
    int from = printer->fromPage(), to = printer->toPage();
    if (from <= 0)
        from = 1;
    if (to <= 0 || to > pageCount())
        to = pageCount();
    keepPageBuffers();
    QPainter p;
    if (!p.begin(printer))
        return false;
    const double dpm = printer->resolution() / 25.4;
    for (int i = from - 1; i < to; ++i) {
        if (i > from - 1)
            printer->newPage();
        paintPage(i, p, dpm);
    }
    return p.end();
}

bool Report::printWithDialog(QWidget* parent)
{
    // Needed before the dialog, which takes its page limits and paper from the layout.
    if (!prepare()) {
        msg::info(m_error, msg::kInfoCaption, parent);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(m_pages[0].size, m_usedPage));
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return print(&printer, true);
}

bool Report::printToDefaultPrinter(QWidget* parent)
{
    // Checked here because print() returns false without showing a message.
    if (!m_tpl) {
        msg::info(m_error, msg::kInfoCaption, parent);
        return false;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        msg::info(QStringLiteral("没有找到默认打印机，不能打印。"), msg::kInfoCaption, parent);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return print(&printer);
}

// Needs neither template nor prepare(): it writes the variables and the sets in the order they
// were first added.
bool Report::exportXlsx(const QString& path, QString* error) const
{
    QList<std::pair<QString, const DataSet*>> sets;
    for (const QString& name : m_dataNames)
        sets << std::pair{name, dataSet(name)};
    return writeXlsx(path, m_vars, sets, error);
}

void Report::preview(QWidget* parent)
{
    if (!m_tpl) {
        msg::info(m_error.isEmpty() ? QStringLiteral("没有载入报表模板，不能预览。") : m_error, msg::kInfoCaption, parent);
        return;
    }
    // exec() below blocks until the dialog closes, so the dialog's plain pointer to this report
    // stays valid.
    prepare();
    PreviewDialog dialog(this, parent);
    dialog.exec();
}

} // namespace report
