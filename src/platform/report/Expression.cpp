/*
 * Turns the text of a template item into a list of segments once, then builds the printed string
 * from that list for a given context. Compiling scans the source from left to right, hands the
 * inside of a bracket to a helper that tells fields from functions, and checks formats on the way,
 * so syntax errors surface before anything is printed. Evaluation reads the segments and the
 * context; its one write is to the optional cache of sums. Numbers take the Fixed4 path when they
 * fit it and a separate one when they do not.
 */
#include "platform/report/Expression.h"

#include "platform/report/DataSet.h"
#include "platform/report/MoneyWords.h"
#include "platform/NumberText.h"

#include <QRegularExpression>

namespace report {

using money::Fixed4;

namespace {

QString trimmedNumber(Fixed4 v) { return money::plainText(v); }

// Separators go in from the right, so the positions still to come stay valid: "-1234567.5" is cut
// into "1234567" and ".5", gets commas at 4 and then at 1, and returns as "-1,234,567.5". The sign
// is set aside first because "-123" would otherwise become "-,123".
QString grouped(const QString& number)
{
    const bool neg = number.startsWith(u'-');
    QString digits = neg ? number.mid(1) : number;
    const int dot = int(digits.indexOf(u'.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString rest = dot < 0 ? QString() : digits.mid(dot);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return (neg ? QStringLiteral("-") : QString()) + whole + rest;
}

// None and DateTime share the default branch: a date pattern says nothing about a number, so the
// number prints plainly.
QString formatFixed(Fixed4 v, const Format& f)
{
    switch (f.kind) {
    case Format::Number: {
        const QString s = v.toString(f.decimals);
        return f.grouping ? grouped(s) : s;
    }
    case Format::Words:
        return DXRmb(v);
    default:
        return trimmedNumber(v);
    }
}

// A figure beyond what Fixed4 holds is printed as the number it is; in words, not at all.
QString formatFigure(const money::Figure& v, const Format& f)
{
    if (v.exact())
        return formatFixed(*v.exact(), f);
    switch (f.kind) {
    case Format::Number: {
        const QString s = v.toString(f.decimals);
        return f.grouping ? grouped(s) : s;
    }
    case Format::Words:
        return {};
    default:
        return QString::number(v.toDouble(), 'f', 0);
    }
}

// A total over figures: none is printed once a figure or the total leaves what Fixed4 holds.
QString formatTotal(const money::Figure& total, const Format& f)
{
    return total.exact() ? formatFixed(*total.exact(), f) : QString();
}

// Decides by the stored type, not the content: the string "007" is not numeric here, so without a
// format it keeps its zeros.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The text of a value without a format, and the fallback when a date pattern meets a value that is
// no date. A number too large for Fixed4 prints without decimals.
QString plainText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (isNumeric(v)) {
        const money::Figure f = money::Figure::fromVariant(v);
        return f.exact() ? trimmedNumber(*f.exact()) : QString::number(f.toDouble(), 'f', 0);
    }
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

// The patterns are tried in turn and the first that fits the whole trimmed text wins; a date alone
// means midnight. The unpadded patterns come last and catch a month or hour written with one
// digit. An invalid result tells formatValue to print the value as it stands.
QDateTime parseDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString t = v.toString().trimmed();
    for (const char* pattern : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd", "yyyy-M-d h:m:s", "yyyy-M-d"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(pattern));
        if (d.isValid())
            return d;
    }
    return {};
}

// Only the first dot separates: "a.b.c" is field "b.c" of dataset "a". Without a dot the dataset
// stays empty, which evaluate reads as the band's own.
bool parseFieldRef(const QString& text, Segment* seg, QString* error)
{
    const QString t = text.trimmed();
    const int dot = int(t.indexOf(u'.'));
    seg->dataset = dot < 0 ? QString() : t.left(dot).trimmed();
    seg->text = dot < 0 ? t : t.mid(dot + 1).trimmed();
    if (seg->text.isEmpty() || (dot >= 0 && seg->dataset.isEmpty())) {
        *error = QStringLiteral("字段名为空：“%1”").arg(text);
        return false;
    }
    return true;
}

// The inside of [...]: a field, or a function call; either with "|format".
bool compileBracket(const QString& inner, Segment* seg, QString* error)
{
    QString expr = inner;
    QString fmt;
    // A bar counts only outside parentheses, so one inside a function's argument stays there:
    // "sum(x)|0.00" splits into "sum(x)" and "0.00".
    int depth = 0;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u'|' && depth == 0) {
            expr = inner.left(i);
            fmt = inner.mid(i + 1);
            break;
        }
    }
    expr = expr.trimmed();
    static const QRegularExpression call(QStringLiteral("^([A-Za-z]+)\\s*\\((.*)\\)$"));
    const auto m = call.match(expr);
    if (!m.hasMatch()) {
        // Parentheses that do not form a complete call, as in "sum(x", are refused here, since the
        // text would otherwise pass for a field name.
        if (expr.contains(u'(') || expr.contains(u')')) {
            *error = QStringLiteral("无法识别的表达式：“[%1]”").arg(inner);
            return false;
        }
        seg->kind = Segment::Field;
        if (!parseFieldRef(expr, seg, error))
            return false;
    } else {
        const QString fn = m.captured(1).toLower();
        const QString arg = m.captured(2).trimmed();
        auto noArg = [&]() {
            if (!arg.isEmpty()) {
                *error = QStringLiteral("函数 %1() 不需要参数：“[%2]”").arg(fn, inner);
                return false;
            }
            return true;
        };
        if (fn == QLatin1String("sum") || fn == QLatin1String("pagesum")) {
            seg->kind = fn == QLatin1String("sum") ? Segment::Sum : Segment::PageSum;
            if (!parseFieldRef(arg, seg, error))
                return false;
        } else if (fn == QLatin1String("count")) {
            // The argument of count is a dataset name, not a field.
            seg->kind = Segment::Count;
            seg->dataset = arg;
        } else if (fn == QLatin1String("line")) {
            seg->kind = Segment::Line;
            if (!noArg())
                return false;
        } else if (fn == QLatin1String("page")) {
            seg->kind = Segment::Page;
            if (!noArg())
                return false;
        } else if (fn == QLatin1String("pages")) {
            seg->kind = Segment::Pages;
            if (!noArg())
                return false;
        } else if (fn == QLatin1String("now")) {
            seg->kind = Segment::Now;
            // A format after the bar wins over the argument; with neither, the full date and time
            // is used. The chosen pattern is still checked by parseFormat below.
            if (fmt.isEmpty())
                fmt = arg.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : arg;
        } else {
            *error = QStringLiteral("未知的函数：“%1”").arg(m.captured(1));
            return false;
        }
    }
    return parseFormat(fmt, &seg->format, error);
}

} // namespace

// The order of the tests matters: "words" contains "d" and "s", so it must be caught before the
// loose date test, which is content with a single pattern letter. The format is reset first, so
// after a failure it holds no format.
bool parseFormat(const QString& text, Format* format, QString* error)
{
    const QString t = text.trimmed();
    *format = Format{};
    if (t.isEmpty())
        return true;
    if (t.compare(QLatin1String("words"), Qt::CaseInsensitive) == 0) {
        format->kind = Format::Words;
        return true;
    }
    // Group 1 is the thousands mark and group 3 the zeros after the point: "#,##0.00" gives
    // grouping and 2 decimals, "0" gives no grouping and 0 decimals.
    static const QRegularExpression number(QStringLiteral("^(#,##)?0(\\.(0{1,4}))?$"));
    const auto m = number.match(t);
    if (m.hasMatch()) {
        format->kind = Format::Number;
        format->grouping = !m.captured(1).isEmpty();
        format->decimals = int(m.captured(3).size());
        return true;
    }
    static const QRegularExpression date(QStringLiteral("[yMdhHms]"));
    if (t.contains(date) && !t.contains(u'[') && !t.contains(u']')) {
        format->kind = Format::DateTime;
        format->pattern = t;
        return true;
    }
    *error = QStringLiteral("未知的格式：“%1”").arg(text);
    return false;
}

// Also true for an empty list. Such a text comes out the same whatever the context holds.
bool TextExpr::constant() const
{
    for (const Segment& s : segments)
        if (s.kind != Segment::Literal)
            return false;
    return true;
}

// Plain characters pile up in a buffer that is flushed just before a compiled segment is added,
// which keeps the printing order: "A${x}B" gives Literal, Variable, Literal. On false, expr holds
// only the segments finished before the error and must not be taken for the whole text.
bool compileText(const QString& source, TextExpr* expr, QString* error)
{
    expr->segments.clear();
    QString literal;
    auto flush = [&]() {
        if (!literal.isEmpty()) {
            Segment s;
            s.text = literal;
            expr->segments << s;
            literal.clear();
        }
    };
    const int n = int(source.size());
    int i = 0;
    while (i < n) {
        const QChar c = source[i];
        if (c == u'[') {
            if (i + 1 < n && source[i + 1] == u'[') {
                literal += u'[';
                i += 2;
                continue;
            }
            // The first "]" ends the bracket, so neither a field name nor a format can contain
            // one. Outside a bracket "]" is a plain character.
            const int j = int(source.indexOf(u']', i + 1));
            if (j < 0) {
                *error = QStringLiteral("“[”没有对应的“]”：%1").arg(source);
                return false;
            }
            Segment s;
            if (!compileBracket(source.mid(i + 1, j - i - 1), &s, error))
                return false;
            flush();
            expr->segments << s;
            i = j + 1;
        } else if (c == u'$' && i + 2 < n && source[i + 1] == u'$' && source[i + 2] == u'{') {
            literal += QStringLiteral("${");
            i += 3;
        } else if (c == u'$' && i + 1 < n && source[i + 1] == u'{') {
            const int j = int(source.indexOf(u'}', i + 2));
            if (j < 0) {
                *error = QStringLiteral("“${”没有对应的“}”：%1").arg(source);
                return false;
            }
            const QString inner = source.mid(i + 2, j - i - 2);
            const int bar = int(inner.indexOf(u'|'));
            Segment s;
            s.kind = Segment::Variable;
            s.text = (bar < 0 ? inner : inner.left(bar)).trimmed();
            if (s.text.isEmpty()) {
                *error = QStringLiteral("变量名为空：%1").arg(source);
                return false;
            }
            if (bar >= 0 && !parseFormat(inner.mid(bar + 1), &s.format, error))
                return false;
            flush();
            expr->segments << s;
            i = j + 1;
        } else {
            literal += c;
            ++i;
        }
    }
    flush();
    return true;
}

// Typed numbers go through Figure, which also covers sizes Fixed4 cannot hold; other values are
// parsed from their text. The string "1234.5" under "#,##0.00" prints "1,234.50", while text that
// is no number prints unchanged.
QString formatValue(const QVariant& value, const Format& format)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (format.kind) {
    case Format::Number:
    case Format::Words: {
        if (isNumeric(value))
            return formatFigure(money::Figure::fromVariant(value), format);
        bool ok = false;
        const QString t = value.toString();
        const Fixed4 v = Fixed4::fromString(t, &ok);
        return ok ? formatFixed(v, format) : t;
    }
    case Format::DateTime: {
        const QDateTime d = parseDateTime(value);
        return d.isValid() ? d.toString(format.pattern) : plainText(value);
    }
    default:
        return plainText(value);
    }
}

QString evaluate(const TextExpr& expr, const EvalContext& ctx)
{
    QString out;
    for (const Segment& s : expr.segments) {
        // An explicit name is lowered to match the keys of ctx.datasets; ctx.dataset is used as it
        // is and must already be lower case.
        const QString dsName = s.dataset.isEmpty() ? ctx.dataset : s.dataset.toLower();
        const DataSet* ds = ctx.datasets.value(dsName, nullptr);
        switch (s.kind) {
        case Segment::Literal:
            out += s.text;
            break;
        case Segment::Variable:
            if (ctx.variables)
                out += formatValue(ctx.variables->value(s.text), s.format);
            break;
        case Segment::Field: {
            if (!ds)
                break;
            // Only the band's own dataset follows the current row. A field of another dataset, or
            // one outside a detail band, reads row 0. On a filler row the negative row number
            // leaves the field blank.
            int row = 0;
            if (ctx.inDetail && dsName == ctx.dataset)
                row = ctx.row;
            if (row < 0)
                break;
            out += formatValue(ds->value(row, ds->fieldIndex(s.text)), s.format);
            break;
        }
        case Segment::Sum: {
            money::Figure total;
            if (ds) {
                // The total covers the whole dataset, not just the rows printed so far, and is
                // added up once per dataset and field. A cached total is not checked against the
                // rows again, so the map must be dropped when the data changes.
                const QString key = dsName + u'\n' + s.text.toLower();
                if (ctx.sums && ctx.sums->contains(key)) {
                    total = ctx.sums->value(key);
                } else {
                    const int f = ds->fieldIndex(s.text);
                    for (int r = 0; r < ds->rowCount(); ++r)
                        total += money::Figure::fromVariant(ds->value(r, f));
                    if (ctx.sums)
                        ctx.sums->insert(key, total);
                }
            }
            out += formatTotal(total, s.format);
            break;
        }
        case Segment::PageSum: {
            money::Figure total;
            if (ds && ctx.pageRows) {
                // Relies on pageRows already listing the rows of the page when this text is
                // evaluated; a dataset without an entry yields an empty list and adds nothing.
                const int f = ds->fieldIndex(s.text);
                for (int r : ctx.pageRows->value(dsName))
                    total += money::Figure::fromVariant(ds->value(r, f));
            }
            out += formatTotal(total, s.format);
            break;
        }
        case Segment::Count:
            out += formatFixed(Fixed4::fromInt(ds ? ds->rowCount() : 0), s.format);
            break;
        case Segment::Line:
            // Rows count from 0 but print from 1; filler rows get no number.
            if (ctx.inDetail && ctx.row >= 0)
                out += QString::number(ctx.row + 1);
            break;
        case Segment::Page:
            out += formatFixed(Fixed4::fromInt(ctx.page), s.format);
            break;
        case Segment::Pages:
            out += formatFixed(Fixed4::fromInt(ctx.pages), s.format);
            break;
        case Segment::Now:
            // The time comes from the context, not from the clock, so texts evaluated with the
            // same value show the same moment.
            out += ctx.now.toString(s.format.pattern);
            break;
        }
    }
    return out;
}

} // namespace report
