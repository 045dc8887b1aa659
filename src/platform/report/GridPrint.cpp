/*
 * Turns a list of cell texts into a printable report: a template fitted to the page, plus the
 * variables and rows it reads. Layout and filling are two halves tied together by generated names
 * such as title0, col0, foot0 and the field c0, so a change of name or numbering in one must be
 * made in the other. The plain and the headed functions share both halves and differ in whether a
 * page header text is passed. Exports and previews build a local Report that lives until the call
 * returns.
 */
#include "platform/report/GridPrint.h"
#include "platform/report/HeadedGridPrint.h"

#include "platform/report/Report.h"

namespace report {

namespace {

// The text and its compiled form are set together, so changing the text later needs a new
// compileText. The error is not passed on, as the callers here hand in fixed patterns with an
// index, not user text.
Item textItem(double x, double y, double w, double h, const QString& text, Qt::Alignment align, int borders = 0)
{
    Item it;
    it.type = Item::Text;
    it.x = x;
    it.y = y;
    it.w = w;
    it.h = h;
    it.text = text;
    QString error;
    compileText(text, &it.expr, &error);
    it.align = align;
    it.borders = borders;
    return it;
}

// The template of job, with pageHeader (when not empty) centred at the top of every page.
Template layOut(const GridPrintJob& job, const QString& pageHeader)
{
    Template t;
    // The preview shows this name in its window title and offers it as the file name; without
    // title lines the page header stands in.
    t.name = job.titleLines.isEmpty() ? pageHeader : job.titleLines.first();
    t.page.size = QStringLiteral("A4");
    t.page.landscape = job.landscape;
    t.page.margins = QMarginsF(10, 10, 10, 10);
    t.font.size = 9;
    // The width between the margins in millimetres: 210 - 10 - 10 = 190 on upright A4.
    const double width = t.page.orientedSize().width() - t.page.margins.left() - t.page.margins.right();

    // Title lines come in as variables so that nothing in them is read as a field.
    Band header;
    header.type = BandType::PageHeader;
    double y = 0;
    if (!pageHeader.isEmpty()) {
        header.items << textItem(0, 0, width, 6, QStringLiteral("${pageHeader}"), Qt::AlignHCenter | Qt::AlignVCenter);
        y += 6;
    }
    // Each line starts where the one before it ended. With a page header and two titles, the
    // titles lie at 6 and 15 and end at 21, so the band becomes 23 high with a gap of 2 below.
    for (int i = 0; i < job.titleLines.size(); ++i) {
        const bool first = i == 0;
        Item it = textItem(0, y, width, first ? 9 : 6, QStringLiteral("${title%1}").arg(i),
                           (first ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        it.font.size = first ? 15 : 10;
        it.font.bold = first ? 1 : -1;
        header.items << it;
        y += it.h;
    }
    header.height = y + 2;
    if (!job.titleLines.isEmpty() || !pageHeader.isEmpty())
        t.bands << header;

    // Column widths serve as proportions and are stretched or shrunk to fill the page: 25, 25 and
    // 45 total 95, so on 190 mm the scale is 2 and they print as 50, 50 and 90. The lower bound of
    // 1 keeps a zero-width column visible; it must be the same wherever widths are used, or the
    // edges no longer meet.
    double total = 0;
    for (const GridPrintColumn& c : job.columns)
        total += qMax(1.0, c.widthMm);
    const double scale = total > 0 ? width / total : 1;

    // One grouped column is enough to give the whole header two rows; columns without a group then
    // span both.
    bool groups = false;
    for (const GridPrintColumn& c : job.columns)
        groups = groups || !c.group.isEmpty();
    const double titleRow = 7;

    Band cols;
    cols.type = BandType::ColumnHeader;
    cols.dataset = kDataSet1;
    cols.height = groups ? 2 * titleRow : titleRow;
    Band detail;
    detail.type = BandType::Detail;
    detail.dataset = kDataSet1;
    detail.height = 6;
    Band footer;
    footer.type = BandType::DetailFooter;
    footer.dataset = kDataSet1;
    footer.height = 6;
    double x = 0;
    for (int i = 0; i < job.columns.size(); ++i) {
        const GridPrintColumn& c = job.columns[i];
        const double w = qMax(1.0, c.widthMm) * scale;
        // Only the horizontal part of the column's alignment is kept, because the cells add their
        // own vertical centring.
        const Qt::Alignment h = c.alignment & Qt::AlignHorizontal_Mask;
        const bool under = !c.group.isEmpty();
        Item title = textItem(x, under ? titleRow : 0, w, under ? titleRow : cols.height,
                              QStringLiteral("${col%1}").arg(i), Qt::AlignCenter, Item::All);
        title.font.bold = 1;
        cols.items << title;
        // Only the first column of a run adds the upper title, so a group that returns after a gap
        // gets a second one. The title reads the group variable of that first column.
        if (under && (i == 0 || job.columns[i - 1].group != c.group)) {
            // The upper title over this column and its neighbours of the same group.
            double span = 0;
            for (int j = i; j < job.columns.size() && job.columns[j].group == c.group; ++j)
                span += qMax(1.0, job.columns[j].widthMm) * scale;
            Item upper = textItem(x, 0, span, titleRow, QStringLiteral("${group%1}").arg(i), Qt::AlignCenter, Item::All);
            upper.font.bold = 1;
            cols.items << upper;
        }
        // The field names no dataset and so reads the band's; without a format the cell prints as
        // given.
        detail.items << textItem(x, 0, w, detail.height, QStringLiteral("[c%1]").arg(i), h | Qt::AlignVCenter, Item::All);
        Item foot = textItem(x, 0, w, footer.height, QStringLiteral("${foot%1}").arg(i), h | Qt::AlignVCenter, Item::All);
        foot.font.bold = 1;
        footer.items << foot;
        x += w;
    }
    t.bands << cols << detail;
    if (!job.footer.isEmpty())
        t.bands << footer;

    Band pageFooter;
    pageFooter.type = BandType::PageFooter;
    pageFooter.height = 8;
    pageFooter.items << textItem(0, 2, width, 6,
                                 QStringLiteral("第[page()]页/共[pages()]页     打印时间：[now(yyyy-MM-dd hh:mm:ss)]"),
                                 Qt::AlignCenter);
    t.bands << pageFooter;
    return t;
}

// The group variable is set for each column, though the template reads only those that start a
// run.
void fill(Report& report, const GridPrintJob& job, const QString& pageHeader)
{
    report.setTemplate(layOut(job, pageHeader));
    for (int i = 0; i < job.titleLines.size(); ++i)
        report.setVariable(QStringLiteral("title%1").arg(i), job.titleLines[i]);
    report.setVariable(QStringLiteral("pageHeader"), pageHeader);
    QStringList fields;
    for (int i = 0; i < job.columns.size(); ++i) {
        fields << QStringLiteral("c%1").arg(i);
        report.setVariable(QStringLiteral("col%1").arg(i), job.columns[i].title);
        report.setVariable(QStringLiteral("group%1").arg(i), job.columns[i].group);
        // QStringList::value gives an empty text past the end, so the footer may have fewer cells
        // than there are columns.
        report.setVariable(QStringLiteral("foot%1").arg(i), job.footer.value(i));
    }
    DataSet rows(fields);
    // Cells stay strings, so nothing is reformatted on paper. A row shorter than the columns
    // leaves the remaining fields NULL, and these print empty.
    for (const QStringList& r : job.rows) {
        QVariantList values;
        values.reserve(r.size());
        for (const QString& cell : r)
            values << cell;
        rows.appendRow(values);
    }
    report.setDataSet(kDataSet1, rows);
}

} // namespace

Template gridTemplate(const GridPrintJob& job) { return layOut(job, {}); }

void fillGridReport(Report& report, const GridPrintJob& job) { fill(report, job, {}); }

Template headedGridTemplate(const GridPrintJob& job, const QString& pageHeader) { return layOut(job, pageHeader); }

bool headedGridToPdf(const GridPrintJob& job, const QString& pageHeader, const QString& pdfPath, QString* error)
{
    Report report;
    fill(report, job, pageHeader);
    return report.exportPdf(pdfPath, error);
}

void previewHeadedGrid(const GridPrintJob& job, const QString& pageHeader, QWidget* parent)
{
    Report report;
    fill(report, job, pageHeader);
    report.preview(parent);
}

bool gridToPdf(const GridPrintJob& job, const QString& pdfPath, QString* error)
{
    Report report;
    fillGridReport(report, job);
    return report.exportPdf(pdfPath, error);
}

void previewGrid(const GridPrintJob& job, QWidget* parent)
{
    Report report;
    fillGridReport(report, job);
    report.preview(parent);
}

} // namespace report
