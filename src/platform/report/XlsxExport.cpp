/*
 * Writes a report's data to an .xlsx workbook: first a sheet of variables, then one sheet for each
 * dataset with a bold row of field names. All sheet names pass through sheetName with one shared
 * set, which keeps them unique. The workbook is built up in the library and reaches the disk when
 * it is closed, so the final result is known only then.
 */
#include "platform/report/XlsxExport.h"

#include "platform/LazyXlsx.h"
#include "platform/Money.h"
#include "platform/report/DataSet.h"

#include <QFile>
#include <QSet>

namespace report {

namespace {

// Excel forbids these seven characters in sheet names, allows at most 31 characters and ignores
// case when comparing names, hence the lower-case entries in used.
QString sheetName(QString name, QSet<QString>& used)
{
    for (const QChar c : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        name.replace(c, u'_');
    name = name.left(31);
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    // A second "Data" becomes "Data2". Cutting to 28 characters leaves room for a number of up to
    // three digits within the 31.
    QString unique = name;
    for (int i = 2; used.contains(unique.toLower()); ++i)
        unique = name.left(28) + QString::number(i);
    used.insert(unique.toLower());
    return unique;
}

void writeCell(lxw_worksheet* ws, int row, int col, const QVariant& v)
{
    // A null value leaves the cell blank instead of writing an empty text or a 0.
    if (v.isNull() || !v.isValid())
        return;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        lazyxlsx::worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), money::Figure::fromVariant(v).toDouble(), nullptr);
        break;
    // Other types, such as dates and booleans, are stored as text, and digits held in a string
    // stay text too.
    default:
        lazyxlsx::worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), v.toString().toUtf8().constData(), nullptr);
    }
}

} // namespace

bool writeXlsx(const QString& path, const Variables& vars, const QList<std::pair<QString, const DataSet*>>& datasets,
               QString* error)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = lazyxlsx::workbook_new(file.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("无法创建文件 %1").arg(path);
        return false;
    }
    QSet<QString> used;
    lxw_format* bold = lazyxlsx::workbook_add_format(wb);
    lazyxlsx::format_set_bold(bold);

    // Added first, so it gets the plain name; a dataset called the same would become "变量2".
    lxw_worksheet* ws = lazyxlsx::workbook_add_worksheet(wb, sheetName(QStringLiteral("变量"), used).toUtf8().constData());
    lazyxlsx::worksheet_write_string(ws, 0, 0, "变量名", bold);
    lazyxlsx::worksheet_write_string(ws, 0, 1, "值", bold);
    lazyxlsx::worksheet_set_column(ws, 0, 0, 18, nullptr);
    lazyxlsx::worksheet_set_column(ws, 1, 1, 40, nullptr);
    int row = 1;
    for (const QString& name : vars.names()) {
        lazyxlsx::worksheet_write_string(ws, lxw_row_t(row), 0, name.toUtf8().constData(), nullptr);
        lazyxlsx::worksheet_write_string(ws, lxw_row_t(row), 1, vars.value(name).toUtf8().constData(), nullptr);
        ++row;
    }
    for (const auto& [name, ds] : datasets) {
        // Skipped before a name is taken. A dataset without rows still gets its sheet and header.
        if (!ds)
            continue;
        lxw_worksheet* s = lazyxlsx::workbook_add_worksheet(wb, sheetName(name, used).toUtf8().constData());
        for (int f = 0; f < ds->fieldCount(); ++f)
            lazyxlsx::worksheet_write_string(s, 0, lxw_col_t(f), ds->fieldNames()[f].toUtf8().constData(), bold);
        for (int r = 0; r < ds->rowCount(); ++r)
            for (int f = 0; f < ds->fieldCount(); ++f)
                writeCell(s, r + 1, f, ds->value(r, f));
    }
    // Closing writes the file and frees the workbook even on failure, so wb, its sheets and the
    // format must not be used afterwards.
    const lxw_error rc = lazyxlsx::workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2").arg(path, QString::fromUtf8(lazyxlsx::strerror(rc)));
        return false;
    }
    return true;
}

} // namespace report
