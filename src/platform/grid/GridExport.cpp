// Writing the shown rows and columns to an .xlsx file.
#include "platform/LazyXlsx.h"
#include "platform/grid/DataGrid.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace grid {

namespace {
constexpr int kMaxCellText = 32767;
}

bool DataGrid::exportToXlsx(const QString& path, QString* error) const
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    lxw_workbook* book = lazyxlsx::workbook_new(native.constData());
    if (!book)
        return fail(QStringLiteral("不能创建文件 %1").arg(path));
    lxw_worksheet* sheet = lazyxlsx::workbook_add_worksheet(book, nullptr);
    if (!sheet) {
        lazyxlsx::workbook_close(book);
        return fail(QStringLiteral("不能创建工作表"));
    }

    const QList<int> columns = visibleColumns();
    QHash<QString, lxw_format*> formats; // number format code -> format
    // The format that shows a number as the grid does: its decimals, then its suffix.
    auto numberFormat = [&](int decimals, const QString& suffix) -> lxw_format* {
        if (decimals < 0 && suffix.isEmpty())
            return nullptr;
        QString code = decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
        if (decimals < 0)
            code = QStringLiteral("General");
        if (!suffix.isEmpty())
            code += QLatin1Char('"') + QString(suffix).replace(QLatin1Char('"'), QString()) + QLatin1Char('"');
        auto it = formats.constFind(code);
        if (it != formats.constEnd())
            return *it;
        lxw_format* f = lazyxlsx::workbook_add_format(book);
        lazyxlsx::format_set_num_format(f, code.toUtf8().constData());
        formats.insert(code, f);
        return f;
    };
    lxw_error rc = LXW_NO_ERROR;
    auto cellText = [](const QString& text) { return text.left(kMaxCellText).toUtf8(); };
    // With upper titles the titles take two rows: an upper title merged over its neighbours, a
    // column without one merged over both rows.
    const bool twoRows = hasTitleGroups();
    lxw_format* centred = nullptr;
    if (twoRows) {
        centred = lazyxlsx::workbook_add_format(book);
        lazyxlsx::format_set_align(centred, LXW_ALIGN_CENTER);
        lazyxlsx::format_set_align(centred, LXW_ALIGN_VERTICAL_CENTER);
    }
    for (int j = 0; j < columns.size() && rc == LXW_NO_ERROR; ++j) {
        const Column& c = m_columns[columns[j]];
        lazyxlsx::worksheet_set_column(sheet, lxw_col_t(j), lxw_col_t(j), std::max(4.0, c.width / 7.0), nullptr);
        if (!twoRows) {
            rc = lazyxlsx::worksheet_write_string(sheet, 0, lxw_col_t(j), cellText(c.title).constData(), nullptr);
            continue;
        }
        if (c.group.isEmpty()) {
            rc = lazyxlsx::worksheet_merge_range(sheet, 0, lxw_col_t(j), 1, lxw_col_t(j), cellText(c.title).constData(), centred);
            continue;
        }
        rc = lazyxlsx::worksheet_write_string(sheet, 1, lxw_col_t(j), cellText(c.title).constData(), centred);
        if (j > 0 && m_columns[columns[j - 1]].group == c.group)
            continue; // written with the first column of the group
        int last = j;
        while (last + 1 < columns.size() && m_columns[columns[last + 1]].group == c.group)
            ++last;
        if (rc == LXW_NO_ERROR) {
            rc = last > j ? lazyxlsx::worksheet_merge_range(sheet, 0, lxw_col_t(j), 0, lxw_col_t(last), cellText(c.group).constData(), centred)
                          : lazyxlsx::worksheet_write_string(sheet, 0, lxw_col_t(j), cellText(c.group).constData(), centred);
        }
    }
    const int titleRows = twoRows ? 2 : 1;
    // A number cell holds the figure the grid shows (rounded as shown, never -0) with the
    // grid's decimals and suffix as its format; a text the grid shows is written as shown.
    auto writeShown = [&](lxw_row_t row, lxw_col_t col, const QString& shown, bool number, int decimals,
                          const QString& suffix) -> lxw_error {
        if (shown.isEmpty())
            return LXW_NO_ERROR;
        if (number) {
            QStringView figure(shown);
            if (!suffix.isEmpty() && figure.endsWith(suffix))
                figure.chop(suffix.size());
            bool ok = false;
            const double d = figure.toDouble(&ok);
            if (ok && std::isfinite(d))
                return lazyxlsx::worksheet_write_number(sheet, row, col, d == 0 ? 0.0 : d, numberFormat(decimals, suffix));
        }
        return lazyxlsx::worksheet_write_string(sheet, row, col, shown.left(kMaxCellText).toUtf8().constData(), nullptr);
    };
    const int rows = rowCount();
    for (int r = 0; r < rows && rc == LXW_NO_ERROR; ++r) {
        const lxw_row_t row = lxw_row_t(r + titleRows);
        for (int j = 0; j < columns.size() && rc == LXW_NO_ERROR; ++j) {
            const Column& c = m_columns[columns[j]];
            const bool number = !c.checkBox && isNumber(value(r, c.field));
            rc = writeShown(row, lxw_col_t(j), displayText(r, columns[j]), number, c.decimals, c.suffix);
        }
    }
    // The footer line under the rows, as the grid shows it: its texts, the count and the sums.
    if (hasFooter()) {
        const lxw_row_t row = lxw_row_t(rows + titleRows);
        for (int j = 0; j < columns.size() && rc == LXW_NO_ERROR; ++j) {
            const Column& c = m_columns[columns[j]];
            const bool count = c.footer == Footer::Count && c.footerText.isEmpty();
            const int places = count ? 0 : c.footerDecimals >= 0 ? c.footerDecimals : (c.decimals >= 0 ? c.decimals : 2);
            rc = writeShown(row, lxw_col_t(j), footerText(columns[j]), count || c.footer == Footer::Sum, std::clamp(places, 0, 4),
                            QString());
        }
    }
    const lxw_error closed = lazyxlsx::workbook_close(book);
    if (rc == LXW_NO_ERROR)
        rc = closed;
    if (rc != LXW_NO_ERROR)
        return fail(QStringLiteral("%1（%2）").arg(QString::fromUtf8(lazyxlsx::strerror(rc)), path));
    return true;
}

} // namespace grid
