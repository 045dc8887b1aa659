// .xlsx and .ods through orcus: a small import factory that keeps the cells of the first
// worksheet with their stored formula results and number formats, and ignores the rest; then
// what orcus passes over or reads wrong, read from the parts themselves (see README.md).
#include "platform/excel/Loaders.h"

#include "platform/excel/CellText.h"
#include "platform/excel/Package.h"

#include <orcus/exception.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QXmlStreamReader>
#include <set>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace excel::detail {
namespace {

namespace ss = orcus::spreadsheet;

// The last row and column of a worksheet; references beyond them are not cells.
constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

struct RawCell {
    enum Kind { Empty, Text, Number, Bool, Date, SharedText };
    Kind kind = Empty;
    double number = 0;
    QString text;     // Text, or the finished Date text
    size_t stringId = 0;
};

struct SheetStore {
    std::map<std::pair<ss::row_t, ss::col_t>, RawCell> cells;
    std::map<std::pair<ss::row_t, ss::col_t>, size_t> formats;
    struct RangeFormat { ss::row_t r1, r2; ss::col_t c1, c2; size_t xf; };
    std::vector<RangeFormat> rangeFormats;
    // orcus passes no text result of an .ods formula, and an error result as an empty text;
    // these are looked up in content.xml. It gives a formula whose number result is missing
    // the result 0, so every formula cell is looked at there.
    std::vector<std::pair<ss::row_t, ss::col_t>> formulas;
    std::vector<std::pair<ss::row_t, ss::col_t>> formulasWithoutResult;
};

class SharedStrings final : public ss::iface::import_shared_strings {
public:
    QStringList strings;
    QHash<QString, size_t> index;
    QString segments;

    size_t append(std::string_view s) override { return push(toQ(s)); }
    size_t add(std::string_view s) override
    {
        const QString q = toQ(s);
        auto it = index.constFind(q);
        return it != index.constEnd() ? *it : push(q);
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void append_segment(std::string_view s) override { segments += toQ(s); }
    size_t commit_segments() override
    {
        const size_t id = push(segments);
        segments.clear();
        return id;
    }
    static QString toQ(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

private:
    size_t push(const QString& s)
    {
        strings.append(s);
        index.insert(s, size_t(strings.size() - 1));
        return size_t(strings.size() - 1);
    }
};

// Keeps what decides whether a number shows as a date: each cell format's number format id
// and the codes of the workbook's own number formats.
class Styles final : public ss::iface::import_styles {
public:
    std::map<size_t, QString> codes;   // number format id -> code
    std::vector<size_t> xfNumberFormat; // cell format index -> number format id
    size_t pendingId = 0;
    QString pendingCode;
    bool pendingHasId = false;
    size_t currentXfFormat = 0;
    size_t styleXfCount = 0;
    size_t dxfCount = 0;
    size_t counter = 0;

    bool isDateFormat(size_t xf) const
    {
        if (xf >= xfNumberFormat.size())
            return false;
        const size_t id = xfNumberFormat[xf];
        auto it = codes.find(id);
        if (it != codes.end())
            return isDateFormatCode(it->second);
        return isBuiltinDateFormat(int(id));
    }

    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(ss::underline_t) override {}
    void set_font_underline_width(ss::underline_width_t) override {}
    void set_font_underline_mode(ss::underline_mode_t) override {}
    void set_font_underline_type(ss::underline_type_t) override {}
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_strikethrough_style(ss::strikethrough_style_t) override {}
    void set_strikethrough_type(ss::strikethrough_type_t) override {}
    void set_strikethrough_width(ss::strikethrough_width_t) override {}
    void set_strikethrough_text(ss::strikethrough_text_t) override {}
    size_t commit_font() override { return counter++; }
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(ss::fill_pattern_t) override {}
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    size_t commit_fill() override { return counter++; }
    void set_border_count(size_t) override {}
    void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
    void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return counter++; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return counter++; }

    void set_number_format_count(size_t) override {}
    void set_number_format_identifier(size_t id) override
    {
        pendingId = id;
        pendingHasId = true;
    }
    void set_number_format_code(std::string_view s) override { pendingCode = SharedStrings::toQ(s); }
    size_t commit_number_format() override
    {
        // xlsx names each format by its id; ods formats have none and are referred to by
        // their position, which serves as their id here.
        const size_t id = pendingHasId ? pendingId : 100000 + codes.size();
        codes[id] = pendingCode;
        pendingHasId = false;
        pendingCode.clear();
        return id;
    }

    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_number_format(size_t index) override { currentXfFormat = index; }
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
    size_t commit_cell_xf() override
    {
        xfNumberFormat.push_back(currentXfFormat);
        currentXfFormat = 0;
        return xfNumberFormat.size() - 1;
    }
    size_t commit_cell_style_xf() override
    {
        currentXfFormat = 0;
        return styleXfCount++;
    }
    size_t commit_dxf() override
    {
        currentXfFormat = 0;
        return dxfCount++;
    }
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return counter++; }
};

class GlobalSettings final : public ss::iface::import_global_settings {
public:
    bool epoch1904 = false;
    ss::formula_grammar_t grammar = ss::formula_grammar_t::unknown;
    void set_origin_date(int year, int, int) override { epoch1904 = (year == 1904); }
    void set_default_formula_grammar(ss::formula_grammar_t g) override { grammar = g; }
    ss::formula_grammar_t get_default_formula_grammar() const override { return grammar; }
    void set_character_set(orcus::character_set_t) override {}
};

class Formula final : public ss::iface::import_formula {
public:
    explicit Formula(SheetStore* store) : m_store(store) {}
    void set_position(ss::row_t row, ss::col_t col) override
    {
        m_row = row;
        m_col = col;
        m_result = RawCell();
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override
    {
        m_result.kind = RawCell::Text;
        m_result.text = SharedStrings::toQ(value);
    }
    void set_result_value(double value) override
    {
        m_result.kind = RawCell::Number;
        m_result.number = value;
    }
    void set_result_bool(bool value) override
    {
        m_result.kind = RawCell::Bool;
        m_result.number = value ? 1 : 0;
    }
    void set_result_empty() override { m_result = RawCell(); }
    void commit() override
    {
        if (!m_store)
            return;
        m_store->cells[{m_row, m_col}] = m_result;
        m_store->formulas.push_back({m_row, m_col});
        if (m_result.kind == RawCell::Empty || (m_result.kind == RawCell::Text && m_result.text.isEmpty()))
            m_store->formulasWithoutResult.push_back({m_row, m_col});
    }

private:
    SheetStore* m_store;
    ss::row_t m_row = 0;
    ss::col_t m_col = 0;
    RawCell m_result;
};

class ArrayFormula final : public ss::iface::import_array_formula {
public:
    explicit ArrayFormula(SheetStore* store) : m_store(store) {}
    void set_range(const ss::range_t&) override {}
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_result_string(ss::row_t row, ss::col_t col, std::string_view value) override
    {
        RawCell c;
        c.kind = RawCell::Text;
        c.text = SharedStrings::toQ(value);
        put(row, col, c);
    }
    void set_result_value(ss::row_t row, ss::col_t col, double value) override
    {
        RawCell c;
        c.kind = RawCell::Number;
        c.number = value;
        put(row, col, c);
    }
    void set_result_bool(ss::row_t row, ss::col_t col, bool value) override
    {
        RawCell c;
        c.kind = RawCell::Bool;
        c.number = value ? 1 : 0;
        put(row, col, c);
    }
    void set_result_empty(ss::row_t row, ss::col_t col) override { put(row, col, RawCell()); }
    void commit() override {}

private:
    void put(ss::row_t row, ss::col_t col, const RawCell& c)
    {
        if (m_store)
            m_store->cells[{row, col}] = c;
    }
    SheetStore* m_store;
};

// One worksheet. Only the first keeps what it is given.
class Sheet final : public ss::iface::import_sheet {
public:
    explicit Sheet(SheetStore* store) : m_store(store), m_formula(store), m_array(store) {}

    ss::iface::import_formula* get_formula() override { return &m_formula; }
    ss::iface::import_array_formula* get_array_formula() override { return &m_array; }

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override
    {
        RawCell c;
        c.kind = RawCell::Text;
        c.text = SharedStrings::toQ(s);
        put(row, col, c);
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override
    {
        RawCell c;
        c.kind = RawCell::SharedText;
        c.stringId = sindex;
        put(row, col, c);
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override
    {
        RawCell c;
        c.kind = RawCell::Number;
        c.number = value;
        put(row, col, c);
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override
    {
        RawCell c;
        c.kind = RawCell::Bool;
        c.number = value ? 1 : 0;
        put(row, col, c);
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour,
                       int minute, double second) override
    {
        RawCell c;
        c.kind = RawCell::Date;
        c.text = dateTimeText(year, month, day, hour, minute, second);
        put(row, col, c);
    }
    void set_format(ss::row_t row, ss::col_t col, size_t xf) override
    {
        if (m_store)
            m_store->formats[{row, col}] = xf;
    }
    void set_format(ss::row_t r1, ss::col_t c1, ss::row_t r2, ss::col_t c2, size_t xf) override
    {
        if (m_store)
            m_store->rangeFormats.push_back({r1, r2, c1, c2, xf});
    }
    void fill_down_cells(ss::row_t srcRow, ss::col_t srcCol, ss::row_t rangeSize) override
    {
        if (!m_store)
            return;
        auto it = m_store->cells.find({srcRow, srcCol});
        if (it == m_store->cells.end())
            return;
        const RawCell c = it->second;
        for (ss::row_t r = 1; r <= rangeSize; ++r)
            m_store->cells[{srcRow + r, srcCol}] = c;
    }
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

private:
    void put(ss::row_t row, ss::col_t col, const RawCell& c)
    {
        if (m_store)
            m_store->cells[{row, col}] = c;
    }
    SheetStore* m_store;
    Formula m_formula;
    ArrayFormula m_array;
};

// "A1", "$B$3" and "A1:C3" in the workbook's own references (xlsx dimensions, merges).
class ReferenceResolver final : public ss::iface::import_reference_resolver {
public:
    ss::src_address_t resolve_address(std::string_view address) override
    {
        ss::src_address_t out{0, 0, 0};
        size_t i = 0;
        if (const size_t bang = address.rfind('!'); bang != std::string_view::npos)
            i = bang + 1;
        if (i < address.size() && address[i] == '$')
            ++i;
        long col = 0;
        bool anyCol = false;
        while (i < address.size() && std::isalpha(static_cast<unsigned char>(address[i]))) {
            col = col * 26 + (std::toupper(static_cast<unsigned char>(address[i])) - 'A' + 1);
            anyCol = true;
            ++i;
            if (col > 16384) // past the last column; stop before the value can overflow
                break;
        }
        if (i < address.size() && address[i] == '$')
            ++i;
        long row = 0;
        bool anyRow = false;
        while (i < address.size() && std::isdigit(static_cast<unsigned char>(address[i]))) {
            row = row * 10 + (address[i] - '0');
            anyRow = true;
            ++i;
            if (row > 10000000)
                break;
        }
        if (!anyCol || !anyRow || i != address.size() || col > 16384 || row > 1048576)
            throw orcus::invalid_arg_error("invalid cell address");
        out.row = ss::row_t(row - 1);
        out.column = ss::col_t(col - 1);
        return out;
    }
    ss::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const ss::src_address_t a = resolve_address(range);
            return {a, a};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

class Factory final : public ss::iface::import_factory {
public:
    ReferenceResolver resolver;
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &resolver;
    }

    SharedStrings strings;
    Styles styles;
    GlobalSettings settings;
    SheetStore first;
    QString firstName;
    std::vector<std::unique_ptr<Sheet>> sheets;
    QStringList names;

    ss::iface::import_global_settings* get_global_settings() override { return &settings; }
    ss::iface::import_shared_strings* get_shared_strings() override { return &strings; }
    ss::iface::import_styles* get_styles() override { return &styles; }

    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override
    {
        const bool isFirst = sheets.empty();
        sheets.push_back(std::make_unique<Sheet>(isFirst ? &first : nullptr));
        names.append(SharedStrings::toQ(name));
        Q_UNUSED(index);
        return sheets.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        const int i = names.indexOf(SharedStrings::toQ(name));
        return i < 0 ? nullptr : sheets[size_t(i)].get();
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && size_t(index) < sheets.size() ? sheets[size_t(index)].get() : nullptr;
    }
    void finalize() override {}

    size_t formatOf(ss::row_t row, ss::col_t col) const
    {
        auto it = first.formats.find({row, col});
        if (it != first.formats.end())
            return it->second;
        for (auto r = first.rangeFormats.rbegin(); r != first.rangeFormats.rend(); ++r)
            if (row >= r->r1 && row <= r->r2 && col >= r->c1 && col <= r->c2)
                return r->xf;
        return 0;
    }
};

// An xsd:boolean attribute: "true" or "1".
bool xsdTrue(QStringView value)
{
    const QStringView v = value.trimmed();
    return v == QLatin1String("1") || v == QLatin1String("true");
}

// The attribute that holds the value of an .ods result type; null for a text (whose value may
// be its paragraphs) and for no type.
QLatin1String odsValueAttribute(QStringView type)
{
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency"))
        return QLatin1String("office:value");
    if (type == QLatin1String("date"))
        return QLatin1String("office:date-value");
    if (type == QLatin1String("time"))
        return QLatin1String("office:time-value");
    if (type == QLatin1String("boolean"))
        return QLatin1String("office:boolean-value");
    return QLatin1String();
}

// XML allows no C0 control character but tab, line feed and carriage return, and Qt's reader
// stops at the first one; some writers (odfpy, xlwt's kin) put them raw into texts, and orcus
// reads them. The parts read here go through the reader with each such byte made a private-use
// stand-in, and the texts read give them back: a text holding one reads as written (the imports
// refuse its row by name), and the cells after it are read.
constexpr char16_t kControlStandIn = 0xF700; // U+F700 + the control's code

QByteArray withControlsStoodIn(const QByteArray& xml)
{
    qsizetype controls = 0;
    for (const char c : xml)
        if (quint8(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
            ++controls;
    if (controls == 0)
        return xml;
    QByteArray out;
    out.reserve(xml.size() + 2 * controls);
    for (const char c : xml) {
        if (quint8(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
            out.append(char(0xEF)).append(char(0x9C)).append(char(0x80 + quint8(c))); // UTF-8 of U+F700 + c
        else
            out.append(c);
    }
    return out;
}

QString withControlsBack(QString text)
{
    for (QChar& ch : text)
        if (ch.unicode() >= kControlStandIn && ch.unicode() < kControlStandIn + 0x20)
            ch = QChar(ch.unicode() - kControlStandIn);
    return text;
}

// A text of an .xlsx as it reads: Excel (and XlsxWriter, libxlsxwriter) writes a character XML
// cannot hold, a control character, as _xHHHH_ with its code, and the underscore of a text that
// reads so itself as _x005F_.
QString xlsxTextRead(const QString& written)
{
    if (!written.contains(QLatin1String("_x")))
        return written;
    const auto hex = [](QChar c) { return c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    QString text;
    text.reserve(written.size());
    for (qsizetype i = 0; i < written.size();) {
        if (i + 7 <= written.size() && written[i] == u'_' && written[i + 1] == u'x' && written[i + 6] == u'_'
            && hex(written[i + 2]) && hex(written[i + 3]) && hex(written[i + 4]) && hex(written[i + 5])) {
            text += QChar(char16_t(written.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 7;
        } else {
            text += written[i++];
        }
    }
    return text;
}

// What the cells of the first table of an .ods content.xml read as where orcus's reading is not
// it: kNoResult for a formula without a result type (what a writer that calculates nothing
// leaves; LibreOffice leaves an empty text result so too, and the two cannot be told apart) or
// whose type names a value it does not hold, the text result of the formulas orcus gave none
// (withoutResult), and "True"/"False" for boolean values, which orcus passes over (odfpy
// writes them; LibreOffice writes a boolean as a number).
std::map<std::pair<ss::row_t, ss::col_t>, QString>
odsCellTexts(const QByteArray& content, const std::vector<std::pair<ss::row_t, ss::col_t>>& formulas,
             const std::vector<std::pair<ss::row_t, ss::col_t>>& withoutResult)
{
    std::map<std::pair<ss::row_t, ss::col_t>, QString> out;
    const QByteArray xml = withControlsStoodIn(zipEntry(content, QStringLiteral("content.xml")));
    if (xml.isEmpty())
        return out;
    const std::set<std::pair<ss::row_t, ss::col_t>> want(formulas.begin(), formulas.end());
    const std::set<std::pair<ss::row_t, ss::col_t>> textWanted(withoutResult.begin(), withoutResult.end());
    // Repeated boolean cells are each set, up to a bound that keeps a hostile file small.
    qint64 booleansLeft = qint64(1) << 22;
    QXmlStreamReader reader(xml);
    int tableDepth = 0;
    ss::row_t row = -1;
    ss::col_t col = 0;
    int rowRepeat = 1;
    while (!reader.atEnd() && row < kMaxRow) {
        reader.readNext();
        if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("table") && tableDepth == 1)
                break;
            if (reader.name() == QLatin1String("table-row"))
                row = ss::row_t(std::min<qint64>(qint64(row) + rowRepeat - 1, kMaxRow));
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const auto name = reader.name();
        const QXmlStreamAttributes attrs = reader.attributes();
        if (name == QLatin1String("table")) {
            ++tableDepth;
            continue;
        }
        if (tableDepth != 1)
            continue;
        if (name == QLatin1String("table-row")) {
            ++row;
            col = 0;
            rowRepeat = std::max(1, attrs.value(QLatin1String("table:number-rows-repeated")).toInt());
        } else if (name == QLatin1String("table-cell") || name == QLatin1String("covered-table-cell")) {
            const int repeat = std::max(1, attrs.value(QLatin1String("table:number-columns-repeated")).toInt());
            const bool formula = want.count({row, col}) && attrs.hasAttribute(QLatin1String("table:formula"));
            const bool typed = attrs.hasAttribute(QLatin1String("office:value-type"));
            const QLatin1String valueAttribute = odsValueAttribute(attrs.value(QLatin1String("office:value-type")));
            if (formula && (!typed || (valueAttribute.size() > 0 && !attrs.hasAttribute(valueAttribute)))) {
                out[{row, col}] = kNoResult;
            } else if (attrs.value(QLatin1String("office:value-type")) == QLatin1String("boolean")) {
                const QString text = xsdTrue(attrs.value(QLatin1String("office:boolean-value"))) ? QStringLiteral("True")
                                                                                                    : QStringLiteral("False");
                for (int r = 0; r < rowRepeat && row + r < kMaxRow && booleansLeft > 0; ++r)
                    for (int c = 0; c < repeat && col + c < kMaxCol && booleansLeft > 0; ++c, --booleansLeft)
                        out[{ss::row_t(row + r), ss::col_t(col + c)}] = text;
            } else if (formula && textWanted.count({row, col})) {
                // An error result (LibreOffice: "#DIV/0!", "Err:502") is the text the cell shows.
                const bool error = attrs.value(QLatin1String("calcext:value-type")) == QLatin1String("error");
                QString text = attrs.value(QLatin1String("office:string-value")).toString();
                if (error || !attrs.hasAttribute(QLatin1String("office:string-value"))) {
                    // The shown text: the cell's paragraphs, one line each.
                    QStringList lines;
                    int depth = 1;
                    while (depth > 0 && !reader.atEnd()) {
                        reader.readNext();
                        if (reader.isStartElement()) {
                            ++depth;
                            if (reader.name() == QLatin1String("p"))
                                lines << QString();
                        } else if (reader.isEndElement()) {
                            --depth;
                        } else if (reader.isCharacters() && !lines.isEmpty()) {
                            lines.last() += reader.text();
                        }
                    }
                    text = lines.join(QLatin1Char('\n'));
                    if (error && text.isEmpty())
                        text = QStringLiteral("#N/A");
                }
                out[{row, col}] = withControlsBack(text);
            }
            col = ss::col_t(std::min<qint64>(qint64(col) + repeat, kMaxCol));
        }
    }
    return out;
}

// The parts of an .xlsx package the values are read from: its relationships followed from the
// package's root, as orcus follows them.
struct XlsxParts {
    QString firstSheet;
    QString sharedStrings;
    // From the workbook part (orcus 0.17 reports neither): dates count from 1904
    // (<workbookPr date1904="1"/>); the stored formula results are to be calculated again when
    // the workbook is opened (<calcPr fullCalcOnLoad="1"/>), so they are none.
    bool date1904 = false;
    bool recalculateOnLoad = false;
};

// The relationships of the part at path: Id -> (Type, the target's path in the package).
std::map<QString, std::pair<QString, QString>> relationshipsOf(const QByteArray& content, const QString& path)
{
    std::map<QString, std::pair<QString, QString>> out;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString dir = path.left(slash + 1);
    QXmlStreamReader rels(zipEntry(content, dir + QStringLiteral("_rels/") + path.mid(slash + 1) + QStringLiteral(".rels")));
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = rels.attributes();
            out[a.value(QLatin1String("Id")).toString()] = {a.value(QLatin1String("Type")).toString(),
                                                            resolveTarget(dir, a.value(QLatin1String("Target")).toString())};
        }
    }
    return out;
}

XlsxParts xlsxParts(const QByteArray& content)
{
    XlsxParts parts;
    QString workbook;
    for (const auto& [id, rel] : relationshipsOf(content, QString()))
        if (rel.first.endsWith(QLatin1String("/officeDocument")) && workbook.isEmpty())
            workbook = rel.second;
    if (workbook.isEmpty())
        return parts;
    const auto rels = relationshipsOf(content, workbook);
    for (const auto& [id, rel] : rels)
        if (rel.first.endsWith(QLatin1String("/sharedStrings")))
            parts.sharedStrings = rel.second;
    QXmlStreamReader wb(zipEntry(content, workbook));
    bool sheetSeen = false;
    while (!wb.atEnd()) {
        if (wb.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attrs = wb.attributes();
        if (wb.name() == QLatin1String("sheet") && !sheetSeen) {
            sheetSeen = true;
            for (const QXmlStreamAttribute& a : attrs) {
                if (a.name() != QLatin1String("id"))
                    continue;
                auto it = rels.find(a.value().toString());
                if (it != rels.end())
                    parts.firstSheet = it->second.second;
            }
        } else if (wb.name() == QLatin1String("workbookPr")) {
            parts.date1904 = xsdTrue(attrs.value(QLatin1String("date1904")));
        } else if (wb.name() == QLatin1String("calcPr")) {
            parts.recalculateOnLoad = xsdTrue(attrs.value(QLatin1String("fullCalcOnLoad")));
        }
    }
    return parts;
}

// The text of a string item (<si> of the shared strings, <is> of an inline cell) whose start
// element the reader is at: its <t>, or the <t> of its runs; phonetic readings (<rPh>) are not
// part of it.
QString itemText(QXmlStreamReader& reader)
{
    QString text;
    int depth = 1;
    int phoneticDepth = 0; // the depth of the <rPh> being read, 0 outside one
    bool inText = false;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (reader.name() == QLatin1String("rPh") && phoneticDepth == 0)
                phoneticDepth = depth;
            inText = reader.name() == QLatin1String("t") && phoneticDepth == 0;
        } else if (reader.isEndElement()) {
            if (depth == phoneticDepth)
                phoneticDepth = 0;
            --depth;
            inText = false;
        } else if (reader.isCharacters() && inText) {
            text += reader.text();
        }
    }
    return xlsxTextRead(withControlsBack(text));
}

// The shared strings of an .xlsx, one per <si>. orcus 0.17 gives an empty item (<t/>,
// <t></t>, <si/>) and an empty run the text of the item before it, and a phonetic reading in
// place of the text; the strings are read here. Null (no list) when the part is missing or not
// well formed.
std::optional<QStringList> xlsxSharedStrings(const QByteArray& content, const QString& part)
{
    if (part.isEmpty())
        return std::nullopt;
    const QByteArray xml = withControlsStoodIn(zipEntry(content, part));
    if (xml.isEmpty())
        return std::nullopt;
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("si"))
            strings << itemText(reader);
    }
    if (reader.hasError())
        return std::nullopt;
    return strings;
}

qint64 columnOfReference(QStringView ref)
{
    qint64 col = 0;
    for (QChar ch : ref) {
        if (ch == QLatin1Char('$') && col == 0)
            continue;
        if (!ch.isLetter())
            break;
        col = col * 26 + (ch.toUpper().unicode() - 'A' + 1);
        if (col > kMaxCol)
            return 0; // not a column of a worksheet
    }
    return col;
}

// A number cell's value as XML Schema writes a double: [sign] digits [. digits] [exponent],
// INF, -INF or NaN. NaN for any other text; an infinity for a number beyond a double's range.
double xsdDouble(QStringView written)
{
    const QByteArray text = written.trimmed().toLatin1();
    if (text == "INF" || text == "+INF")
        return std::numeric_limits<double>::infinity();
    if (text == "-INF")
        return -std::numeric_limits<double>::infinity();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    qsizetype digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            ++digits;
    if (digits > 0 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const qsizetype start = i;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        }
        if (i == start)
            digits = 0;
    }
    if (digits == 0 || i != text.size())
        return std::numeric_limits<double>::quiet_NaN();
    // glibc's strtod rounds correctly (orcus's own reading does not: "1e23" and
    // "123456789012345678" come out a unit off, "1e400" as 1); the C locale reads the point.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text.constData(), nullptr, c);
}

// The values of the first worksheet's cells as written, all but shared strings (which orcus
// gives by their index): orcus 0.17 passes over inline texts (t="inlineStr"), ISO dates
// (t="d"), error values (t="e"), texts without a formula (t="str") and boolean formula results,
// and reads numbers a unit off; so every value is read from the part here and laid over what
// orcus gave. A formula without a stored result, or any formula when recalculated (the
// workbook is to be calculated on opening), is kNoResult. Rows and columns from 0, as orcus
// counts them. A part that is not well formed before its cells end (a cut element) sets
// notWellFormed to the reader's complaint: the cells after that point would be lost without a
// word.
std::map<std::pair<ss::row_t, ss::col_t>, RawCell> xlsxCellValues(const QByteArray& content, const QString& part,
                                                                 bool recalculated, QString& notWellFormed)
{
    std::map<std::pair<ss::row_t, ss::col_t>, RawCell> out;
    if (part.isEmpty())
        return out;
    QXmlStreamReader reader(withControlsStoodIn(zipEntry(content, part)));
    qint64 row = 0;
    qint64 col = 0;
    bool cellsEnded = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            if (reader.isEndElement() && reader.name() == QLatin1String("sheetData"))
                cellsEnded = true;
            continue;
        }
        const QXmlStreamAttributes attrs = reader.attributes();
        if (reader.name() == QLatin1String("row")) {
            const qint64 r = attrs.value(QLatin1String("r")).toLongLong();
            row = r > 0 ? r : row + 1;
            col = 0;
            continue;
        }
        if (reader.name() != QLatin1String("c"))
            continue;
        const qint64 c = columnOfReference(attrs.value(QLatin1String("r")));
        col = c > 0 ? c : col + 1;
        const QString type = attrs.value(QLatin1String("t")).toString();
        // The cell's <v>, the text of its <is>, whether it has an <f>.
        QString value;
        QString inlineText;
        bool hasValue = false;
        bool hasInline = false;
        bool hasFormula = false;
        int depth = 1;
        bool inValue = false;
        while (depth > 0 && !reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement()) {
                if (depth == 1 && reader.name() == QLatin1String("is")) {
                    hasInline = true;
                    inlineText = itemText(reader);
                    continue;
                }
                ++depth;
                inValue = depth == 2 && reader.name() == QLatin1String("v");
                hasValue = hasValue || inValue;
                hasFormula = hasFormula || (depth == 2 && reader.name() == QLatin1String("f"));
            } else if (reader.isEndElement()) {
                --depth;
                inValue = false;
            } else if (reader.isCharacters() && inValue) {
                value += reader.text();
            }
        }
        value = withControlsBack(value);
        if (row > kMaxRow || col > kMaxCol)
            continue;
        // A cell without a value stays empty; a formula without one has no result (orcus gives
        // it the result NaN). A text result may be empty (Excel, LibreOffice: t="str" and
        // <v></v>); openpyxl writes <v></v> without a type for every formula.
        RawCell cell;
        const bool textResult = type == QLatin1String("str") || type == QLatin1String("e")
            || type == QLatin1String("inlineStr");
        if (hasFormula && (recalculated || !hasValue || (value.trimmed().isEmpty() && !textResult))) {
            cell.kind = RawCell::Text;
            cell.text = kNoResult;
        } else if (type == QLatin1String("e")) {
            // An error value; one without its text is still no value to read as empty.
            cell.kind = RawCell::Text;
            cell.text = value.trimmed().isEmpty() ? QStringLiteral("#N/A") : value.trimmed();
        } else if (type == QLatin1String("inlineStr")) {
            cell.kind = hasInline || hasValue ? RawCell::Text : RawCell::Empty;
            cell.text = hasInline ? inlineText : xlsxTextRead(value);
        } else if (!hasValue || (value.trimmed().isEmpty() && type != QLatin1String("str"))) {
            cell.kind = RawCell::Empty;
        } else if (type == QLatin1String("s")) {
            continue;
        } else if (type == QLatin1String("str")) {
            cell.kind = RawCell::Text;
            cell.text = xlsxTextRead(value);
        } else if (type == QLatin1String("b")) {
            const QString v = value.trimmed();
            cell.kind = RawCell::Bool;
            cell.number = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        } else if (type == QLatin1String("d")) {
            const QString v = value.trimmed();
            const QDateTime dt = QDateTime::fromString(v.left(19), Qt::ISODate);
            const QDate d = dt.isValid() ? dt.date() : QDate::fromString(v.left(10), Qt::ISODate);
            cell.kind = RawCell::Date;
            if (d.isValid()) {
                const QTime t = dt.isValid() ? dt.time() : QTime(0, 0);
                cell.text = dateTimeText(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
            } else {
                cell.text = v;
            }
        } else {
            cell.kind = RawCell::Number;
            cell.number = xsdDouble(value);
        }
        out[{ss::row_t(row - 1), ss::col_t(col - 1)}] = cell;
    }
    // What follows the cells (text after the root) is passed over, as orcus passes it over.
    if (reader.hasError() && !cellsEnded)
        notWellFormed = reader.errorString();
    return out;
}

} // namespace

bool loadOrcus(const QByteArray& original, bool ods, Workbook::Sheet& out, QString& error)
{
    const QByteArray content = ods ? original : withRelativeTargets(original);
    Factory factory;
    try {
        const std::string_view stream(content.constData(), size_t(content.size()));
        if (ods) {
            orcus::orcus_ods reader(&factory);
            reader.read_stream(stream);
        } else {
            orcus::orcus_xlsx reader(&factory);
            reader.read_stream(stream);
        }
    } catch (const std::exception& e) {
        error = QStringLiteral("文件已损坏或格式不对：") + QString::fromUtf8(e.what());
        return false;
    } catch (...) {
        error = QStringLiteral("文件已损坏或格式不对");
        return false;
    }
    if (factory.sheets.empty()) {
        error = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    if (ods) {
        for (const auto& [pos, text] : odsCellTexts(content, factory.first.formulas, factory.first.formulasWithoutResult)) {
            RawCell c;
            c.kind = RawCell::Text;
            c.text = text;
            factory.first.cells[pos] = c;
        }
    } else {
        const XlsxParts parts = xlsxParts(content);
        if (const auto strings = xlsxSharedStrings(content, parts.sharedStrings))
            factory.strings.strings = *strings;
        QString notWellFormed;
        const auto cells = xlsxCellValues(content, parts.firstSheet, parts.recalculateOnLoad, notWellFormed);
        if (!notWellFormed.isEmpty()) {
            error = QStringLiteral("文件已损坏或格式不对：") + notWellFormed;
            return false;
        }
        for (const auto& [pos, cell] : cells)
            factory.first.cells[pos] = cell;
        factory.settings.epoch1904 = factory.settings.epoch1904 || parts.date1904;
    }
    out.name = factory.names.value(0);
    out.sheetCount = int(factory.sheets.size());
    for (const auto& [pos, raw] : factory.first.cells) {
        QString text;
        switch (raw.kind) {
        case RawCell::Empty:
            break;
        case RawCell::Text:
        case RawCell::Date:
            text = raw.text;
            break;
        case RawCell::SharedText:
            text = factory.strings.strings.value(qsizetype(raw.stringId));
            break;
        case RawCell::Bool:
            text = raw.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case RawCell::Number:
            text = factory.styles.isDateFormat(factory.formatOf(pos.first, pos.second))
                ? serialDateText(raw.number, factory.settings.epoch1904)
                : numberText(raw.number);
            break;
        }
        out.set(int(pos.first) + 1, int(pos.second) + 1, text);
    }
    return true;
}

} // namespace excel::detail
