// Writing the shown rows and columns to an .xlsx file.
#include "platform/grid/DataGrid.h"

#include <QFile>
#include <xlsxwriter.h>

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
    lxw_workbook* book = workbook_new(native.constData());
    if (!book)
        return fail(QStringLiteral("不能创建文件 %1").arg(path));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    if (!sheet) {
        workbook_close(book);
        return fail(QStringLiteral("不能创建工作表"));
    }

    const QList<int> columns = visibleColumns();
    QHash<int, lxw_format*> formats; // decimals -> number format
    auto numberFormat = [&](int decimals) -> lxw_format* {
        if (decimals < 0)
            return nullptr;
        auto it = formats.constFind(decimals);
        if (it != formats.constEnd())
            return *it;
        lxw_format* f = workbook_add_format(book);
        const QByteArray code = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
        format_set_num_format(f, code.constData());
        formats.insert(decimals, f);
        return f;
    };

    lxw_error rc = LXW_NO_ERROR;
    for (int j = 0; j < columns.size() && rc == LXW_NO_ERROR; ++j) {
        const Column& c = m_columns[columns[j]];
        rc = worksheet_write_string(sheet, 0, lxw_col_t(j), c.title.left(kMaxCellText).toUtf8().constData(), nullptr);
        worksheet_set_column(sheet, lxw_col_t(j), lxw_col_t(j), std::max(4.0, c.width / 7.0), nullptr);
    }
    const int rows = rowCount();
    for (int r = 0; r < rows && rc == LXW_NO_ERROR; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int j = 0; j < columns.size() && rc == LXW_NO_ERROR; ++j) {
            const Column& c = m_columns[columns[j]];
            const QVariant v = value(r, c.field);
            const lxw_col_t col = lxw_col_t(j);
            if (c.checkBox) {
                rc = worksheet_write_string(sheet, row, col, displayText(r, columns[j]).toUtf8().constData(), nullptr);
            } else if (!v.isValid() || v.isNull()) {
                continue;
            } else if (isNumber(v)) {
                rc = worksheet_write_number(sheet, row, col, v.toDouble(), numberFormat(c.decimals));
            } else {
                const QString text = v.toString();
                if (!text.isEmpty())
                    rc = worksheet_write_string(sheet, row, col, text.left(kMaxCellText).toUtf8().constData(), nullptr);
            }
        }
    }
    const lxw_error closed = workbook_close(book);
    if (rc == LXW_NO_ERROR)
        rc = closed;
    if (rc != LXW_NO_ERROR)
        return fail(QStringLiteral("%1（%2）").arg(QString::fromUtf8(lxw_strerror(rc)), path));
    return true;
}

} // namespace grid
