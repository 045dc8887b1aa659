#include "platform/excel/ExcelReader.h"

#include "platform/excel/Loaders.h"

#include <QFile>
#include <QFileInfo>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>

namespace excel {

void Workbook::Sheet::set(int row, int col, const QString& text)
{
    if (text.isEmpty())
        return;
    cells.insert(key(row, col), text);
    rows = std::max(rows, row);
    cols = std::max(cols, col);
}

void Workbook::close()
{
    m_open = false;
    m_sheetName.clear();
    m_sheetCount = 0;
    m_rows = 0;
    m_cols = 0;
    m_cells.clear();
}

QString Workbook::cell(int row, int col) const
{
    if (!m_open || row < 1 || col < 1)
        return QString();
    return m_cells.value(key(row, col));
}

bool Workbook::open(const QString& path)
{
    close();
    m_path = path;
    m_error.clear();

    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        m_error = QStringLiteral("文件不存在：") + path;
        return false;
    }
    if (info.isDir()) {
        m_error = QStringLiteral("不是文件：") + path;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法读取文件：") + file.errorString();
        return false;
    }
    const QByteArray content = file.readAll();
    file.close();

    Sheet sheet;
    bool ok = false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.constData());
    static const QByteArray compoundMagic = QByteArray::fromHex("D0CF11E0A1B11AE1");
    if (content.startsWith(compoundMagic)) {
        ok = detail::loadXls(path, sheet, m_error);
    } else if (content.startsWith("PK")) {
        bool xlsx = false;
        bool ods = false;
        try {
            xlsx = orcus::orcus_xlsx::detect(bytes, size_t(content.size()));
            ods = !xlsx && orcus::orcus_ods::detect(bytes, size_t(content.size()));
        } catch (...) {
        }
        if (xlsx || ods)
            ok = detail::loadOrcus(content, ods, sheet, m_error);
        else
            m_error = QStringLiteral("文件已损坏，或不是Excel工作簿（.xls、.xlsx、.ods）");
    } else if (content.isEmpty()) {
        m_error = QStringLiteral("文件是空的");
    } else {
        m_error = QStringLiteral("不是Excel工作簿（.xls、.xlsx、.ods）");
    }
    if (!ok) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("无法读取工作簿");
        return false;
    }
    m_cells = std::move(sheet.cells);
    m_rows = sheet.rows;
    m_cols = sheet.cols;
    m_sheetName = sheet.name;
    m_sheetCount = sheet.sheetCount;
    m_open = true;
    return true;
}

} // namespace excel
