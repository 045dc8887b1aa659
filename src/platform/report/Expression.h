#pragma once
// The text of a template item, compiled once: literal runs, ${variable|format}, [field|format],
// [sum(field)], [pagesum(field)], [count()], [line()], [page()], [pages()], [now(format)].
// Values are inserted as plain text: nothing that a value contains is ever read as syntax.
#include "platform/Money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace report {

class DataSet;
class Variables;

struct Format {
    enum Kind { None, Number, Words, DateTime };
    Kind kind = None;
    int decimals = 0;
    bool grouping = false;
    QString pattern; // DateTime
};

// "0", "0.00", "#,##0.00", "words" (capital money words), or a date-time pattern such as
// "yyyy-MM-dd". An empty text is no format. False with a message on anything else.
bool parseFormat(const QString& text, Format* format, QString* error);

struct Segment {
    enum Kind { Literal, Variable, Field, Sum, PageSum, Count, Line, Page, Pages, Now };
    Kind kind = Literal;
    QString text;    // literal text, variable name or field name
    QString dataset; // explicit dataset of a field, sum or count; empty: the band's
    Format format;
};

struct TextExpr {
    QList<Segment> segments;
    bool constant() const;
};

// Escapes: "[[" is a literal "[", "$${" a literal "${". False with a message on bad syntax.
bool compileText(const QString& source, TextExpr* expr, QString* error);

// Everything an item's text may read while one band is drawn.
struct EvalContext {
    const Variables* variables = nullptr;
    QHash<QString, const DataSet*> datasets; // lower-case name → dataset
    QString dataset;                         // the band's dataset (lower case)
    int row = -1;                            // current row in a detail band; -1 elsewhere; -2 blank filler row
    bool inDetail = false;
    int page = 1;
    int pages = 1;
    QDateTime now;
    // Rows of each dataset (lower-case name) printed on the current page.
    const QHash<QString, QList<int>>* pageRows = nullptr;
    // Whole-dataset sums, filled on demand: "dataset\nfield" → sum.
    QHash<QString, money::Figure>* sums = nullptr;
};

QString evaluate(const TextExpr& expr, const EvalContext& ctx);

// The text of a value under a format (numbers exact to four decimals).
QString formatValue(const QVariant& value, const Format& format);

} // namespace report
