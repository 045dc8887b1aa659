#pragma once
// Reading Excel workbooks for the imports: the first worksheet of an .xlsx, .ods or legacy
// .xls file, every cell as the text an import works with.
//
// Cell texts: texts unchanged (an empty text is empty however the file writes it); numbers as
// plain decimal text, never an exponent (whole numbers below 2^53 with every digit, others to
// 15 significant digits, as the spreadsheet shows them: 1e20 as 100000000000000000000); cells
// formatted as a date "yyyy-MM-dd" (with " HH:mm:ss" when there is a time of day, the time
// alone for a time of day without a date; an .xlsx of the 1904 date system and an .xls whose
// DATEMODE says so count from 1904); formulas give their stored result, and kNoResult
// (CellMarks.h) where the file holds none: an .xlsx formula without a value or in a workbook
// marked to be calculated on opening (fullCalcOnLoad), an .ods formula that names no type of
// result or a type without its value, an .xls formula whose text result record is missing,
// whose result is an empty text or that is marked to be calculated on opening; true/false
// as "True"/"False"; an error value as its text ("#DIV/0!", "#N/A", "#VALUE!", ...; LibreOffice's
// .ods also "Err:502"); a number that is not finite (NaN, an infinity, a value beyond a double,
// a number cell whose value is no number) as "#NUM!", which no number reader takes; an empty
// or missing cell an empty text. Nothing is ever written.
#include "platform/excel/CellMarks.h"

#include <QHash>
#include <QString>

#include <functional>

namespace excel {

// The importers' failure messages; each is followed by Workbook::errorText().
inline const QString kOpenFailed = QStringLiteral("打开EXCEL失败,错误信息:");
inline const QString kOpenFileFailed = QStringLiteral("打开EXCEL文件失败,错误信息:");
// The file filter of the import dialogs.
inline const QString kImportFilter = QStringLiteral("*.xls;*.xlsx|*.xls;*.xlsx");

// What the reader process may take; a reader that goes beyond a limit is stopped and the file
// counts as unreadable.
struct ReaderLimits {
    qint64 memoryBytes = 3ll * 1024 * 1024 * 1024; // address space
    int cpuSeconds = 60;
    int wallSeconds = 180;
    qint64 outputBytes = 1024ll * 1024 * 1024;
};

class Workbook {
public:
    Workbook() = default;
    explicit Workbook(const QString& path) { open(path); }

    // Reads the file and makes its first worksheet the active one. The format is told by the
    // content, not the name. The file is parsed by a reader process of our own (see
    // readerProgram()) under limits(); a reader that fails, dies, runs out of time or memory,
    // or is cancelled leaves the book closed. False, with errorText() set, when the file
    // cannot be read.
    bool open(const QString& path);

    // Called while open() waits for the reader (about ten times a second, and for each batch
    // of cells, at least once and after the last cell): done and total count cells, total is 0
    // until the reader has parsed the file. Returning false at any call cancels the read. A
    // dialog can show progress and process events here.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    void setLimits(const ReaderLimits& limits) { m_limits = limits; }
    const ReaderLimits& limits() const { return m_limits; }

    // The reader executable: the one set here, else $DREVOLA_XLSREAD (the build's tests), else
    // "drevola-xlsread" beside the program.
    static QString readerProgram();
    static void setReaderProgram(const QString& path);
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
    Progress m_progress;
    ReaderLimits m_limits;
    QString m_path;
    QString m_error;
    QString m_sheetName;
    int m_sheetCount = 0;
    int m_rows = 0;
    int m_cols = 0;
    QHash<quint64, QString> m_cells;
};

} // namespace excel
