#pragma once
// Reading Excel workbooks for the imports: the first worksheet of an .xlsx, .ods or legacy
// .xls file, every cell as the text an import works with.
//
// Cell texts: texts unchanged; numbers as plain decimal text (whole numbers with every digit,
// no exponent; others to 15 significant digits, as the spreadsheet shows them); cells
// formatted as a date "yyyy-MM-dd" (with " HH:mm:ss" when there is a time of day, the time
// alone for a time of day without a date); formulas give their stored result; true/false
// as "True"/"False"; an empty or missing cell an empty text. Nothing is ever written.
#include <QHash>
#include <QString>

namespace excel {

// The importers' failure messages; each is followed by Workbook::errorText().
inline const QString kOpenFailed = QStringLiteral("打开EXCEL失败,错误信息:");
inline const QString kOpenFileFailed = QStringLiteral("打开EXCEL文件失败,错误信息:");
// The file filter of the import dialogs.
inline const QString kImportFilter = QStringLiteral("*.xls;*.xlsx|*.xls;*.xlsx");

class Workbook {
public:
    Workbook() = default;
    explicit Workbook(const QString& path) { open(path); }

    // Reads the file and makes its first worksheet the active one. The format is told by the
    // content, not the name. False, with errorText() set, when the file cannot be read.
    bool open(const QString& path);
    void close();

    bool isOpen() const { return m_open; }
    const QString& path() const { return m_path; }
    // Why the last open failed (empty after a successful open).
    const QString& errorText() const { return m_error; }
    // prefix + errorText(), the text the import dialogs show.
    QString failureText(const QString& prefix = kOpenFailed) const { return prefix + m_error; }

    int sheetCount() const { return m_sheetCount; }
    const QString& sheetName() const { return m_sheetName; }
    // Extent of the first worksheet: the last row and column that hold a value (1-based);
    // 0 for an empty sheet.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    // The text of a cell, rows and columns counted from 1; "" for empty or outside cells.
    QString cell(int row, int col) const;

    // Used by the loaders.
    struct Sheet {
        QString name;
        int sheetCount = 0;
        QHash<quint64, QString> cells; // key: row << 32 | col, both 1-based
        int rows = 0;
        int cols = 0;
        void set(int row, int col, const QString& text);
    };
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

private:
    bool m_open = false;
    QString m_path;
    QString m_error;
    QString m_sheetName;
    int m_sheetCount = 0;
    int m_rows = 0;
    int m_cols = 0;
    QHash<quint64, QString> m_cells;
};

} // namespace excel
