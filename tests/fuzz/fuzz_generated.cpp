// Structure-aware fuzz targets of the workbook reader: the input chooses a worksheet (cells of
// every kind, where they lie) and how it is written; the target writes it as an .xlsx
// (FUZZ_GEN=1: shared or inline texts, empty shared strings in each of their forms, rich and
// phonetic runs, parts named by relative or absolute paths, rows and cells with or without
// r=, entries stored or deflated, the 1904 date system, formulas without results and a workbook
// calculated on opening) or as a BIFF8 .xls (FUZZ_GEN=2: shared strings split over CONTINUE
// records, LABEL, NUMBER, RK and MULRK, BOOLERR, FORMULA results and a text formula without
// its STRING record, the 1904 date system), reads it with the
// reader's own loaders in this process and checks that every cell reads back as the text
// ExcelReader.h promises for what was written, and that no other cell appears. The promise is
// stated here once more, on its own (promisedNumber, promisedDate), so that it checks the
// reader's cell texts too.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DDREVOLA_FUZZ=ON
//   ninja -C build-fuzz fuzz_gen_xlsx fuzz_gen_xls
//   build-fuzz/tests/fuzz/fuzz_gen_xlsx -max_total_time=600 corpus-gen-xlsx/
#include "platform/excel/Loaders.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace {

// ---------------------------------------------------------------- the promise

// ExcelReader.h: plain decimal text, never an exponent; whole numbers below 2^53 with every
// digit, others to 15 significant digits, a half rounded away from zero as the spreadsheet
// shows it; "#NUM!" for NaN and the infinities.
std::string promisedNumber(double v)
{
    if (!std::isfinite(v))
        return "#NUM!";
    // Catches -0.0 as well, which compares equal to zero; the whole-number branch below would
    // print it as "-0".
    if (v == 0)
        return "0";
    // The longest text printed here is the "%.800e" form: 802 characters of digits and point, then
    // the exponent, well inside the buffer. The whole-number form stays at 16 digits and a sign.
    static char buf[1200];
    // The bound is exclusive: 2^53 itself goes through the 15-digit rounding below, so
    // 9007199254740992 gives the digits 900719925474099 with exponent 15 and is promised as
    // 9007199254740990.
    if (std::fabs(v) < 9007199254740992.0 && v == std::floor(v)) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    // Every digit of the binary value (it has at most 767), then the first 15 rounded.
    std::snprintf(buf, sizeof buf, "%.800e", std::fabs(v));
    // Collects the digits without the point, so digits[0] is the units digit of the scientific
    // form and the value is digits[0].digits[1]... times ten to the exponent.
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    // p stands on the 'e', and atoi reads the signed exponent after it, for example "+05" as 5.
    int exponent = std::atoi(p + 1);
    // The digits are those of the exact binary value, so the sixteenth alone decides: a 5 there
    // means a half or more and rounds away from zero. Rounding an already rounded text could go
    // the other way.
    const bool up = digits[15] >= '5';
    digits.resize(15);
    // Adds one to the fifteenth digit and carries to the left past nines. For 999999999999999.5
    // all fifteen digits turn to 0, so a 1 goes in front, the last 0 is dropped to keep fifteen
    // digits, and the exponent rises from 14 to 15, giving 1000000000000000.
    for (int i = 14; up && i >= 0; --i) {
        if (digits[size_t(i)] != '9') {
            ++digits[size_t(i)];
            break;
        }
        digits[size_t(i)] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    std::string out;
    // Places the decimal point by the exponent. From 14 up the fifteen digits are all whole and
    // zeros fill the rest: the largest double, exponent 308, gets 294 zeros. From 0 to 13 the
    // point falls among the digits. Below 0 zeros come first: exponent -3 writes "0.00" and then
    // the digits.
    if (exponent >= 14) {
        out = digits + std::string(size_t(exponent - 14), '0');
    } else if (exponent >= 0) {
        out = digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
    } else {
        out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    // Trailing zeros go only where there is a point, since those of a whole number such as 1e20
    // carry its size. For 0.30000000000000004 the text "0.300000000000000" becomes "0.3".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    // The digits were taken from the absolute value, so the sign is put back here.
    return (v < 0 && out != "0" ? "-" : "") + out;
}

// A date of the 1900 system from day 61 on (after its phantom 29 February), with the time of
// day when there is one.
std::string promisedDate(int days, int seconds)
{
    // Counting from 1899-12-30 makes day 61 the date 1900-03-01. Earlier serials would come out a
    // day off because of the phantom leap day, which is why sheetOf draws no day below 61.
    const QDate d = QDate(1899, 12, 30).addDays(days);
    QString text = d.toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds)
        text += QLatin1Char(' ') + QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
    return text.toStdString();
}

// The shortest text that reads back as exactly the same double, so that writing a cell loses
// nothing and a difference found later lies in the reading. It may have an exponent, as in
// "1e+300", which the promised text never has.
std::string shortest(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

const char* const kNoResult = "#NO_RESULT!";
const char* const kErrors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA"};
// Runs parallel to kErrors: the code at an index is the BIFF8 byte of the error text at the same
// index, such as 0x07 for "#DIV/0!". Cell::error indexes both, so an entry added to one needs its
// partner in the other.
const int kErrorCodes[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A, 0x2B};

// ---------------------------------------------------------------- the worksheet

struct Cell {
    // Kinds is not a kind but their count, and sheetOf draws below it. A new kind goes before it
    // and needs a case in sheetOf and in both writers.
    enum Kind { Number, Text, Bool, Error, Date, IsoDate, NoResult, Kinds };
    int row = 0; // from 1
    int col = 0;
    Kind kind = Number;
    double number = 0;
    std::u16string text;
    bool flag = false;
    int error = 0;   // index into kErrors
    int days = 0;
    int seconds = 0;
    int format = 0;  // dates: 1 custom yyyy-mm-dd, 2 built-in 22, 3 built-in 14
    bool formula = false;
    int style = 0;   // how it is written; each writer reads it its own way
    // UTF-8 text the reader must give for this cell. Empty means that the cell must not appear at
    // all. xlsxOf may still change it after sheetOf has set it.
    std::string expected;
};

// Draws a number in one of five ways, because random bits alone would seldom hit whole numbers,
// short decimals or the edges of the formats.
double numberOf(FuzzedDataProvider& in)
{
    // Values at the edges of promisedNumber: both zeros, the smallest and largest doubles, the
    // 2^53 limit, sixteen and more digits, and the values promised as "#NUM!". The literal
    // 9007199254740993.0 has no double of its own and rounds to 9007199254740992.
    static const double specials[] = {0.0, -0.0, 1e300, -1e300, 1e-300, 5e-324, 1.7976931348623157e308, 9007199254740992.0,
                                      9007199254740993.0, 1e15, 1e16, 0.1, 0.30000000000000004, 123456789012345678.0, 1e20,
                                      1e23, 13812345678.0, -3.75, 45413.5625, std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: {
        // Any bit pattern may come out, subnormal numbers and NaNs with odd payloads included.
        const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    case 1:
        return double(in.ConsumeIntegralInRange<std::int64_t>(-(std::int64_t(1) << 53), std::int64_t(1) << 53));
    case 2:
        // Decimals as people type them: an integer with its point moved by up to eight places, so
        // 12345 and 2 give 123.45.
        return double(in.ConsumeIntegral<std::int32_t>()) / std::pow(10.0, in.ConsumeIntegralInRange(0, 8));
    case 3:
        return in.ConsumeFloatingPoint<double>();
    default:
        return specials[in.ConsumeIntegralInRange<size_t>(0, std::size(specials) - 1)];
    }
}

std::u16string textOf(FuzzedDataProvider& in)
{
    // Holds characters of one byte, characters that need two, the ideographic space, XML markup,
    // quotes, a tab and a line feed, so that one draw tests 8-bit and 16-bit strings, escaping and
    // the keeping of white space.
    static const char16_t alphabet[] = u"aZ09 .-_/中文配件编码地址\u3000&<>\"'\t\n";
    std::u16string out;
    const int n = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < n; ++i) {
        // The array's size counts its closing null, so the last index stands for that null. It is
        // swapped for the surrogate pair below, and thus no null character enters a text.
        const int k = in.ConsumeIntegralInRange<int>(0, int(std::size(alphabet)) - 1); // the last: a surrogate pair
        if (k == int(std::size(alphabet)) - 1)
            out += u"\U0001F600";
        else
            out += alphabet[k];
    }
    return out;
}

// Builds the cells in strictly rising order, by row and then by column, with no position twice.
// Both writers lean on this: rows are closed once passed, and references are left out or numbers
// joined by looking at the cell before.
std::vector<Cell> sheetOf(FuzzedDataProvider& in, int maxRow, int maxCol)
{
    std::vector<Cell> cells;
    int row = 0;
    const int rows = in.ConsumeIntegralInRange(0, 12);
    for (int r = 0; r < rows && row < maxRow; ++r) {
        // Moves on by at least one row. Mostly the gap is one to three rows, so that neighbours
        // occur; about one draw in sixteen may jump anywhere, which reaches the last rows of the
        // sheet. Columns below move the same way.
        row += 1 + (in.ConsumeIntegralInRange(0, 15) == 0 ? in.ConsumeIntegralInRange(0, maxRow) : in.ConsumeIntegralInRange(0, 2));
        if (row > maxRow)
            break;
        int col = 0;
        const int n = in.ConsumeIntegralInRange(0, 8);
        for (int c = 0; c < n; ++c) {
            col += 1 + (in.ConsumeIntegralInRange(0, 15) == 0 ? in.ConsumeIntegralInRange(0, maxCol) : in.ConsumeIntegralInRange(0, 2));
            if (col > maxCol)
                break;
            Cell cell;
            cell.row = row;
            cell.col = col;
            cell.kind = Cell::Kind(in.ConsumeIntegralInRange(0, Cell::Kinds - 1));
            cell.formula = in.ConsumeBool();
            cell.style = in.ConsumeIntegralInRange(0, 7);
            switch (cell.kind) {
            case Cell::Number:
                cell.number = numberOf(in);
                cell.expected = promisedNumber(cell.number);
                break;
            case Cell::Text:
                cell.text = textOf(in);
                // Takes the text through QString to UTF-8, the form in which check compares what
                // was read.
                cell.expected = QString::fromStdU16String(cell.text).toStdString();
                break;
            case Cell::Bool:
                cell.flag = in.ConsumeBool();
                cell.expected = cell.flag ? "True" : "False";
                break;
            case Cell::Error:
                cell.error = in.ConsumeIntegralInRange<int>(0, int(std::size(kErrors)) - 1);
                cell.expected = kErrors[cell.error];
                break;
            case Cell::Date:
            case Cell::IsoDate:
                // From 1900-03-01 (61) to 9999-12-31 (2958465), the last date of the spreadsheet's
                // calendar. The seconds stop at 86399, so the time never runs into the next day.
                cell.days = in.ConsumeIntegralInRange(61, 2958465);
                cell.seconds = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(0, 86399);
                cell.format = in.ConsumeIntegralInRange(1, 3);
                cell.expected = promisedDate(cell.days, cell.seconds);
                break;
            case Cell::NoResult:
                // ExcelReader.h: a formula whose file holds no result.
                cell.formula = true;
                cell.expected = kNoResult;
                break;
            default:
                break;
            }
            cells.push_back(cell);
        }
    }
    return cells;
}

// The 1904 date system holds every date of the sheet (from its day 0, 1904-01-01, day 1462 of
// the 1900 system).
constexpr int k1904 = 1462;
// Whether every date can be stored in the 1904 system: an earlier one would need a negative
// serial. One date before 1904-01-01 keeps the whole sheet in the 1900 system, as the setting
// belongs to the workbook.
bool from1904(const std::vector<Cell>& cells)
{
    for (const Cell& c : cells)
        if ((c.kind == Cell::Date || c.kind == Cell::IsoDate) && c.days < k1904)
            return false;
    return true;
}

// Prints each cell that differs, with the kind and style that led to its written form, then aborts
// so that the fuzzer keeps the input. When the only trouble is a cell too many, the list stays
// empty.
[[noreturn]] void fail(const char* what, const std::vector<Cell>& cells, const excel::Workbook::Sheet& sheet)
{
    std::fprintf(stderr, "fuzz_generated: %s\n", what);
    for (const Cell& c : cells) {
        const QString got = sheet.cells.value(excel::Workbook::key(c.row, c.col));
        if (got.toStdString() != c.expected)
            std::fprintf(stderr, "  row %d col %d kind %d style %d formula %d: expected \"%s\", read \"%s\"\n", c.row, c.col,
                         int(c.kind), c.style, int(c.formula), c.expected.c_str(), qPrintable(got));
    }
    std::abort();
}

// Compares every written cell and then the number of cells. A missing key reads as an empty
// string, so the comparison alone accepts an empty text whether it is stored or absent; the count
// then demands that it is absent, and also finds cells at positions nobody wrote.
void check(const std::vector<Cell>& cells, const excel::Workbook::Sheet& sheet)
{
    int written = 0;
    for (const Cell& c : cells) {
        if (!c.expected.empty())
            ++written;
        if (sheet.cells.value(excel::Workbook::key(c.row, c.col)).toStdString() != c.expected)
            fail("a cell reads other than written", cells, sheet);
    }
    if (sheet.cells.size() != written)
        fail("cells read that were not written", cells, sheet);
}

// ---------------------------------------------------------------- .xlsx

std::string xmlText(const std::u16string& text)
{
    std::string out;
    // Goes byte by byte through UTF-8. That is sound because the bytes of a multi-byte character
    // are all 0x80 or above and cannot be mistaken for markup.
    for (char c : QString::fromStdU16String(text).toStdString()) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Column letters count from 1 with no zero digit, hence the col - 1 at each step. Column 28 gives
// 'B' and carries 1, which gives 'A': "AB". The last column, 16384, gives "XFD".
std::string columnName(int col)
{
    std::string name;
    for (; col > 0; col = (col - 1) / 26)
        name.insert(name.begin(), char('A' + (col - 1) % 26));
    return name;
}

// A string item (<si> or <is>) of the text: one <t>, runs, a phonetic reading after it; an
// empty text in each form a writer gives it.
std::string itemXml(const std::u16string& text, int style, bool shared)
{
    // The case that returns nothing leaves a bare <si></si>, which still takes up its place in the
    // shared table; leaving the item out would shift every later index.
    if (text.empty()) {
        switch (style % 4) {
        case 0:
            return "<t></t>";
        case 1:
            return "<t/>";
        case 2:
            return shared ? "" : "<t/>";
        default:
            return "<r><t/></r>";
        }
    }
    std::string out;
    // Splits the text into a plain and a bold run, which must read back joined: "ABC" is cut into
    // "A" and "BC". A cut inside a surrogate pair would leave two halves that UTF-8 cannot hold,
    // so such a text is written whole. The xml:space attribute protects blanks at the ends of a
    // run.
    if (style % 3 == 0 && text.size() > 1) {
        const size_t half = text.size() / 2;
        if (QChar::isLowSurrogate(text[half]))
            return "<t xml:space=\"preserve\">" + xmlText(text) + "</t>";
        out = "<r><t xml:space=\"preserve\">" + xmlText(text.substr(0, half)) + "</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">"
            + xmlText(text.substr(half)) + "</t></r>";
    } else {
        out = "<t xml:space=\"preserve\">" + xmlText(text) + "</t>";
    }
    // The phonetic reading is not part of the cell's text, and the expected text does not hold it:
    // a reader that gathers every <t> of the item fails the check.
    if (style % 5 == 1)
        out += "<rPh sb=\"0\" eb=\"1\"><t>ヨミ</t></rPh><phoneticPr fontId=\"0\"/>";
    return out;
}

// Writes the low byte first, as both the zip and the BIFF8 formats want, and drops everything
// above 16 bits, so the caller must keep values in range.
void put16(std::string& b, std::uint32_t v)
{
    b += char(v & 0xFF);
    b += char(v >> 8 & 0xFF);
}

void put32(std::string& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

std::string deflated(const std::string& data)
{
    z_stream z{};
    // The negative window size asks for raw deflate data without the zlib header and checksum, the
    // form a zip entry holds.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so a single call with Z_FINISH completes the
    // stream; the string is then cut to the bytes produced.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate)
{
    std::string out;
    std::string dir;
    for (const auto& [name, data] : entries) {
        // The checksum covers the data before compression, whichever way the entry is stored.
        const std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        const std::string stored = deflate ? deflated(data) : data;
        // Taken before the local header is added, as the central directory must point at that
        // header and not at the data behind it.
        const std::uint32_t offset = std::uint32_t(out.size());
        // The local header and the central directory entry share most of their fields in the same
        // order, so one pass writes both: the local one into the archive, the central one into
        // dir, with its extra fields where central is set. The data follows the local header only.
        for (std::string* h : {&out, &dir}) {
            const bool central = h == &dir;
            put32(*h, central ? 0x02014b50 : 0x04034b50);
            if (central)
                put16(*h, 20);
            put16(*h, 20);
            put16(*h, 0);
            put16(*h, deflate ? 8 : 0);
            put32(*h, 0);
            put32(*h, crc);
            put32(*h, std::uint32_t(stored.size()));
            put32(*h, std::uint32_t(data.size()));
            put16(*h, std::uint32_t(name.size()));
            put16(*h, 0);
            if (central) {
                put16(*h, 0);
                put16(*h, 0);
                put16(*h, 0);
                put32(*h, 0);
                put32(*h, offset);
            }
            *h += name;
        }
        out += stored;
    }
    const std::uint32_t start = std::uint32_t(out.size());
    out += dir;
    // The closing record: no disk numbers, the entry count twice (on this disk and in all), then
    // the size and the start of the directory, and an empty comment. A zip reader finds the
    // directory through it.
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, std::uint32_t(entries.size()));
    put16(out, std::uint32_t(entries.size()));
    put32(out, std::uint32_t(dir.size()));
    put32(out, start);
    put16(out, 0);
    return out;
}

// Writes the cells as an .xlsx. It may also change what the cells are expected to read as, so
// check must run on the same vector after this call. Only one of the two writers is used in a
// build, depending on FUZZ_GEN.
[[maybe_unused]] std::string xlsxOf(FuzzedDataProvider& in, std::vector<Cell>& cells)
{
    // Root -> workbook, workbook -> sheet, shared strings, styles: each relative or absolute.
    const bool absWorkbook = in.ConsumeBool();
    const bool absSheet = in.ConsumeBool();
    const bool absStrings = in.ConsumeBool();
    const bool absStyles = in.ConsumeBool();
    const bool secondSheet = in.ConsumeBool();
    const bool deflate = in.ConsumeBool();
    // The bool is drawn before the dates are looked at, so the draws that follow do not shift with
    // the sheet's contents.
    const bool date1904 = in.ConsumeBool() && from1904(cells);
    // A workbook to be calculated on opening: no stored formula result is one.
    const bool recalculate = in.ConsumeIntegralInRange(0, 7) == 0;
    if (recalculate)
        for (Cell& c : cells)
            if (c.formula && c.kind != Cell::IsoDate) // an ISO date is written without its formula
                c.expected = kNoResult;

    // Shared items are gathered while the rows are written, and items counts them. No text is
    // shared between cells, so a cell's index is simply the number of items before it, and both
    // counts of the table are equal.
    std::string sst;
    int items = 0;
    std::string rows;
    int row = 0;
    size_t i = 0;
    while (i < cells.size()) {
        const int r = cells[i].row;
        // A row's r may be left out where it follows the row before.
        const bool rowRef = r != row + 1 || cells[i].style % 2 == 0;
        rows += rowRef ? "<row r=\"" + std::to_string(r) + "\">" : "<row>";
        row = r;
        int col = 0;
        for (; i < cells.size() && cells[i].row == r; ++i) {
            const Cell& c = cells[i];
            // A cell's r may be left out only where it stands directly after the cell before, or
            // in column 1 at the start of a row, for a reader then has to count columns itself.
            // After a gap it must be written.
            const bool cellRef = c.col != col + 1 || c.style % 4 < 2;
            col = c.col;
            std::string attrs = cellRef ? " r=\"" + columnName(c.col) + std::to_string(c.row) + "\"" : "";
            std::string body;
            const std::string f = c.formula ? "<f>1+1</f>" : "";
            switch (c.kind) {
            case Cell::Number: {
                // The special values are spelled as XML Schema spells them for a double; each is
                // expected to read "#NUM!".
                std::string v = std::isnan(c.number) ? "NaN"
                    : std::isinf(c.number)          ? (c.number > 0 ? "INF" : "-INF")
                                                    : shortest(c.number);
                // The exponent sign may be written in either case, "1e+300" or "1E+300".
                if (c.style % 3 == 1)
                    for (char& ch : v)
                        if (ch == 'e')
                            ch = 'E';
                // "n" is the default type, so both forms mean the same.
                attrs += c.style % 2 ? " t=\"n\"" : "";
                body = f + "<v>" + v + "</v>";
                break;
            }
            case Cell::Text:
                // A formula's text result stands directly in <v> with type "str", not in the
                // shared table. Other texts go inline for odd styles and into the shared table for
                // even ones.
                if (c.formula) {
                    attrs += " t=\"str\"";
                    body = f + "<v>" + xmlText(c.text) + "</v>";
                } else if (c.style % 2) {
                    attrs += " t=\"inlineStr\"";
                    body = "<is>" + itemXml(c.text, c.style, false) + "</is>";
                } else {
                    attrs += " t=\"s\"";
                    sst += "<si>" + itemXml(c.text, c.style, true) + "</si>";
                    body = "<v>" + std::to_string(items++) + "</v>";
                }
                break;
            case Cell::Bool:
                attrs += " t=\"b\"";
                body = f + "<v>" + (c.flag ? "1" : "0") + "</v>";
                break;
            case Cell::Error:
                attrs += " t=\"e\"";
                body = f + "<v>" + xmlText(std::u16string(QString::fromLatin1(kErrors[c.error]).toStdU16String())) + "</v>";
                break;
            case Cell::Date:
                // The format number is the index into the cellXfs written below: 1 is the custom
                // yyyy-mm-dd, 2 the built-in 22, 3 the built-in 14. The expected text does not
                // depend on which it is and keeps a time of day in all three.
                attrs += " s=\"" + std::to_string(c.format) + "\"";
                // The time is the fraction of a day. Day 1462 at 43200 seconds is written as
                // 1462.5, or as 0.5 in the 1904 system, and must read "1904-01-01 12:00:00" either
                // way.
                body = f + "<v>" + shortest(c.days - (date1904 ? k1904 : 0) + c.seconds / 86400.0) + "</v>";
                break;
            case Cell::NoResult:
                // No <v>, an empty one (openpyxl), a text type without one.
                attrs += c.style % 3 == 2 ? " t=\"str\"" : "";
                body = c.style % 3 == 1 ? f + "<v></v>" : f;
                break;
            case Cell::IsoDate: {
                // The written text has a time part even at midnight, where the expected text is
                // the date alone.
                const QDateTime at(QDate(1899, 12, 30).addDays(c.days), QTime(0, 0).addSecs(c.seconds));
                attrs += " t=\"d\"";
                body = "<v>" + at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString() + "</v>";
                break;
            }
            default:
                break;
            }
            rows += "<c" + attrs + ">" + body + "</c>";
        }
        rows += "</row>";
    }

    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::vector<std::pair<std::string, std::string>> parts{
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ct + "sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + ct + "worksheet+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + ct + "worksheet+xml\"/>"
         "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + ct + "sharedStrings+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + ct + "styles+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"" + (absWorkbook ? "/" : "")
             + "xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             + std::string(date1904 ? "<workbookPr date1904=\"1\"/>" : "") + "<sheets>"
             "<sheet name=\"导入\" sheetId=\"1\" r:id=\"rId1\"/>" + std::string(secondSheet ? "<sheet name=\"其他\" sheetId=\"2\" r:id=\"rId4\"/>" : "")
             + "</sheets>" + std::string(recalculate ? "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/>" : "") + "</workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"" + (absSheet ? "/xl/" : "") + "worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"" + (absStrings ? "/xl/" : "") + "sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + rel + "styles\" Target=\"" + (absStyles ? "/xl/" : "") + "styles.xml\"/>"
         + std::string(secondSheet ? "<Relationship Id=\"rId4\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet2.xml\"/>" : "")
         + "</Relationships>"},
        {"xl/styles.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
         "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
         "<xf numFmtId=\"22\" applyNumberFormat=\"1\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
             + std::to_string(items) + "\" uniqueCount=\"" + std::to_string(items) + "\">" + sst + "</sst>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<sheetData>" + rows + "</sheetData></worksheet>"},
    };
    // The second sheet holds a text at A1 that is not among the cells. If it were read in place of
    // the first or added to it, check would fail.
    if (secondSheet)
        parts.push_back({"xl/worksheets/sheet2.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                         "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>第二张</t></is></c></row></sheetData></worksheet>"});
    return zipOf(parts, deflate);
}

// ---------------------------------------------------------------- .xls (BIFF8)

std::string rec(std::uint16_t type, const std::string& data)
{
    std::string out;
    put16(out, type);
    put16(out, std::uint32_t(data.size()));
    return out + data;
}

// One character above 0xFF makes the whole string 16-bit, since the width flag holds for the
// string and not for a character.
bool wide(const std::u16string& text)
{
    for (char16_t c : text)
        if (c > 0xFF)
            return true;
    return false;
}

// With isWide false the high byte is dropped, so the caller must pass what wide() said of the same
// text. A surrogate pair counts as two characters here, as it does in the length fields.
std::string chars(const std::u16string& text, bool isWide)
{
    std::string out;
    for (char16_t c : text) {
        out += char(c & 0xFF);
        if (isWide)
            out += char(c >> 8);
    }
    return out;
}

// XLUnicodeString: 16-bit count, flags, characters (8-bit where every one fits).
std::string unicodeString(const std::u16string& text)
{
    std::string out;
    put16(out, std::uint32_t(text.size()));
    const bool w = wide(text);
    out += char(w ? 1 : 0);
    return out + chars(text, w);
}

// An RK value that holds v exactly; false when there is none.
bool rkOf(double v, std::uint32_t& rk)
{
    // First form: a whole number in the upper 30 bits with bit 1 set, so 5 becomes 22. Negative
    // zero passes too and loses its sign, which does no harm, as both zeros are promised as "0".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < (1 << 29)) {
        rk = (std::uint32_t(std::int32_t(v)) << 2) | 2;
        return true;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // Second form: the upper 30 bits of the double itself, possible only when the lower 34 are
    // zero. -3.75 is 0xC00E000000000000 and gives 0xC00E0000; 0.1 has low bits set and gives none.
    // The infinities fit this form as well.
    if ((bits & 0x3FFFFFFFFull) == 0) {
        rk = std::uint32_t(bits >> 32);
        return true;
    }
    return false;
}

// The shared-string table in records of at most `room` bytes: a string's characters run on into
// a CONTINUE record with a flags byte of their own; its rich-text runs run on without one.
std::string sstRecords(const std::vector<std::pair<std::u16string, int>>& strings, size_t room)
{
    // No part grows beyond room, which keeps the unsigned subtraction in space() from wrapping.
    // The first part opens with the total and the unique count, so it has eight bytes less for
    // strings.
    std::vector<std::string> parts{std::string()};
    put32(parts[0], std::uint32_t(strings.size()));
    put32(parts[0], std::uint32_t(strings.size()));
    auto space = [&] { return room - parts.back().size(); };
    for (const auto& [text, style] : strings) {
        const bool w = wide(text);
        const bool runs = style % 3 == 2;
        std::string head;
        put16(head, std::uint32_t(text.size()));
        head += char((w ? 1 : 0) | (runs ? 8 : 0));
        if (runs)
            put16(head, 2);
        // A string's head is not split, and its first character must stand in the same record. The
        // most this needs is 7 bytes, 5 of head and a 16-bit character, which a room of at least
        // 16 grants in a fresh record.
        if (space() < head.size() + (text.empty() ? 0 : (w ? 2 : 1)))
            parts.emplace_back();
        parts.back() += head;
        const std::string data = chars(text, w);
        size_t at = 0;
        while (at < data.size()) {
            const size_t step = w ? 2 : 1;
            // Rounds the space down to whole characters, so that a 16-bit one is not cut in two.
            // With room 16 and "abcdefghij" first, 8 bytes of counts and 3 of head leave 5:
            // "abcde" goes in, then a new record opens with its flags byte and takes "fghij".
            size_t n = std::min(space() / step * step, data.size() - at);
            if (n == 0) {
                parts.emplace_back(1, char(w ? 1 : 0));
                continue;
            }
            parts.back() += data.substr(at, n);
            at += n;
        }
        if (runs) {
            std::string formatting;
            for (int i = 0; i < 2; ++i) {
                put16(formatting, std::uint32_t(i));
                put16(formatting, 0);
            }
            // The runs go in byte by byte, so a record may end in the middle of one.
            for (char ch : formatting) {
                if (space() == 0)
                    parts.emplace_back();
                parts.back() += ch;
            }
        }
    }
    // The first part is the SST record and the others its CONTINUE records, directly behind it.
    // Without strings an SST with two zero counts is still written.
    std::string out = rec(0x00FC, parts[0]);
    for (size_t i = 1; i < parts.size(); ++i)
        out += rec(0x003C, parts[i]);
    return out;
}

// A cell format record of 20 bytes, of which only the font, the number format and the type matter
// here; the remaining 14 stay zero. 0xFFF5 marks a style format without a parent, 0x0001 a cell
// format based on format 0.
std::string xfRecord(std::uint16_t format, bool style)
{
    std::string d;
    put16(d, 0);
    put16(d, format);
    put16(d, style ? 0xFFF5 : 0x0001);
    d += std::string(14, '\0');
    return rec(0x00E0, d);
}

// The workbook's global records. Their length does not depend on sheetOffset, which fills a fixed
// four bytes, and xlsOf uses that to measure them first. The SST has to come here, before the
// sheet whose cells point into it.
std::string globalsOf(std::uint32_t sheetOffset, const std::string& sst, size_t filler, bool date1904)
{
    std::string bof;
    put16(bof, 0x0600);
    put16(bof, 0x0005);
    put16(bof, 0x0DBB);
    put16(bof, 0x07CC);
    put32(bof, 0);
    put32(bof, 6);
    std::string out = rec(0x0809, bof);
    std::string w;
    put16(w, 1200);
    out += rec(0x0042, w);
    std::string dateMode;
    put16(dateMode, date1904 ? 1 : 0);
    out += rec(0x0022, dateMode);
    std::string format;
    put16(format, 164);
    out += rec(0x041E, format + unicodeString(u"yyyy-mm-dd"));
    // These fill the indices 0 to 14, so that the cell formats below start at 15. Cells are
    // written with 15, or 15 plus their date format; changing this count would move every one of
    // them.
    for (int i = 0; i < 15; ++i)
        out += xfRecord(0, true);
    // 15 general, 16 yyyy-mm-dd, 17 built-in 22, 18 built-in 14
    out += xfRecord(0, false) + xfRecord(164, false) + xfRecord(22, false) + xfRecord(14, false);
    std::string sheet;
    put32(sheet, sheetOffset);
    sheet += '\0';
    sheet += '\0';
    sheet += char(1);    // one character,
    sheet += '\0';       // 8-bit:
    sheet += char(0x53); // "S"
    out += rec(0x0085, sheet);
    out += sst;
    if (filler)
        out += rec(0x00E1, std::string(filler, '\0'));
    return out + rec(0x000A, "");
}

// What every cell record begins with. Rows and columns count from 0 in the file and from 1 in
// Cell, so the last row, 65536, is written as 65535 and just fits.
std::string cellHead(const Cell& c, int xf)
{
    std::string d;
    put16(d, std::uint32_t(c.row - 1));
    put16(d, std::uint32_t(c.col - 1));
    put16(d, std::uint32_t(xf));
    return d;
}

// result8 must be exactly eight bytes: either a double or what special() makes. A formula's result
// has no other place in the record.
std::string formulaRecord(const Cell& c, int xf, const std::string& result8)
{
    std::string d = cellHead(c, xf) + result8;
    put16(d, 0);
    put32(d, 0);
    put16(d, 3);
    d += "\x1E\x01\x00"; // =1
    return rec(0x0006, d);
}

// A formula result that is not a number: kind 0 for a text that follows in a STRING record, 1 for
// a truth value, 2 for an error code. The closing 0xFFFF tells it from a double.
std::string special(int kind, int value)
{
    std::string r;
    r += char(kind);
    r += '\0';
    r += char(value);
    r += std::string(3, '\0');
    put16(r, 0xFFFF);
    return r;
}

// Wraps the stream in a compound file of 512-byte sectors. After the header come the allocation
// table from sector 0, one directory sector, and the stream from sector fats + 1 in one unbroken
// run. It writes no mini stream, so the caller must pass at least 4096 bytes.
std::string compoundFile(const std::string& stream)
{
    const std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFat = 0xFFFFFFFD;
    const size_t data = (stream.size() + 511) / 512;
    size_t fats = 1;
    // The table has an entry for every sector, its own included, and 128 entries fit in one
    // sector, so its size is raised until it covers itself, the directory and the data. A stream
    // of 4104 bytes takes 9 sectors, and one table sector is enough for the 11.
    while (fats * 128 < fats + 1 + data)
        ++fats;
    std::vector<std::uint32_t> fat;
    for (size_t i = 0; i < fats; ++i)
        fat.push_back(kFat);
    fat.push_back(kEnd); // the directory
    // Each data sector's entry names the next sector and the last ends the chain. With one table
    // sector and 9 of data, entries 2 to 9 hold 3 to 10, and entry 10 is the end mark.
    for (size_t i = 0; i < data; ++i)
        fat.push_back(i + 1 < data ? std::uint32_t(fats + 2 + i) : kEnd);
    fat.resize(fats * 128, kFree);
    std::string out("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out += std::string(16, '\0');
    for (std::uint32_t v : {0x3Eu, 3u, 0xFFFEu, 9u, 6u})
        put16(out, v);
    out += std::string(6, '\0');
    // In order: directory sector count (zero in this version), table sectors, first directory
    // sector, transaction number, the 4096-byte limit for small streams, then start and count of
    // the small-stream table and of the extra table list, both absent.
    for (std::uint32_t v : {0u, std::uint32_t(fats), std::uint32_t(fats), 0u, 4096u, kEnd, 0u, kEnd, 0u})
        put32(out, v);
    // The header itself lists up to 109 table sectors, far more than the at most 96 cells of a
    // sheet need, so no extra list is written.
    for (size_t i = 0; i < 109; ++i)
        put32(out, i < fats ? std::uint32_t(i) : kFree);
    for (std::uint32_t v : fat)
        put32(out, v);
    // Builds one directory entry of 128 bytes; four of them fill the directory sector exactly,
    // which is why two empty ones follow. The name length counts bytes with the closing null: 18
    // for "Workbook", 0 for an unused entry.
    auto entry = [](const std::u16string& name, int type, std::uint32_t child, std::uint32_t start, std::uint32_t size) {
        std::string e;
        for (char16_t ch : name)
            put16(e, ch);
        if (!name.empty())
            put16(e, 0);
        const size_t nameBytes = e.size();
        e.resize(64, '\0');
        put16(e, std::uint32_t(nameBytes));
        e += char(type);
        e += char(1);
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e += std::string(36, '\0');
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    out += entry(u"Root Entry", 5, 1, kEnd, 0) + entry(u"Workbook", 2, 0xFFFFFFFF, std::uint32_t(fats + 1), std::uint32_t(stream.size()))
        + entry(u"", 0, 0xFFFFFFFF, 0, 0) + entry(u"", 0, 0xFFFFFFFF, 0, 0);
    // The file must end on a full sector, while the directory entry keeps the stream's true size.
    std::string padded = stream;
    padded.resize(data * 512, '\0');
    return out + padded;
}

// Writes the cells as a BIFF8 .xls. The sheet's records are made first, since that is where the
// shared strings are gathered; the globals, which stand before them in the file, can only be made
// afterwards.
[[maybe_unused]] std::string xlsOf(FuzzedDataProvider& in, std::vector<Cell>& cells)
{
    const size_t room = in.ConsumeIntegralInRange<size_t>(16, 8224);
    const bool date1904 = in.ConsumeBool() && from1904(cells);
    std::vector<std::pair<std::u16string, int>> strings;
    std::string sheet;
    int lastRow = 0;
    int lastCol = 0;
    for (const Cell& c : cells) {
        lastRow = std::max(lastRow, c.row);
        lastCol = std::max(lastCol, c.col);
    }
    std::string bof;
    put16(bof, 0x0600);
    put16(bof, 0x0010);
    put16(bof, 0x0DBB);
    put16(bof, 0x07CC);
    put32(bof, 0);
    put32(bof, 6);
    sheet += rec(0x0809, bof);
    // The range used: first row and one past the last, then the same for columns, counted from 0.
    // As cells count from 1, lastRow and lastCol already are one past the last, and an empty sheet
    // gives zeros.
    std::string dims;
    put32(dims, 0);
    put32(dims, std::uint32_t(lastRow));
    put16(dims, 0);
    put16(dims, std::uint32_t(lastCol));
    put16(dims, 0);
    sheet += rec(0x0200, dims);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        switch (c.kind) {
        case Cell::Number: {
            std::uint32_t rk = 0;
            std::string value(8, '\0');
            std::memcpy(value.data(), &c.number, 8);
            // A formula's number is never one of its special values (0xFFFF in the last two bytes).
            if (c.formula && static_cast<unsigned char>(value[6]) == 0xFF && static_cast<unsigned char>(value[7]) == 0xFF) {
                sheet += rec(0x0203, cellHead(c, 15) + value);
            } else if (c.formula) {
                sheet += formulaRecord(c, 15, value);
            } else if (c.style % 2 && rkOf(c.number, rk)) {
                // Numbers of the cells after it in the same row, one column apart, join a MULRK.
                std::string d;
                put16(d, std::uint32_t(c.row - 1));
                put16(d, std::uint32_t(c.col - 1));
                put16(d, 15);
                put32(d, rk);
                size_t j = i + 1;
                std::uint32_t next = 0;
                // Stops at the first cell that is in another row, leaves a gap, is not a number,
                // is a formula, or has no exact RK value. rkOf fills next as the last test, so the
                // value written in the body belongs to cells[j].
                for (; j < cells.size() && cells[j].row == c.row && cells[j].col == cells[j - 1].col + 1
                       && cells[j].kind == Cell::Number && !cells[j].formula && rkOf(cells[j].number, next);
                     ++j) {
                    put16(d, 15);
                    put32(d, next);
                }
                // A single number makes an RK record, whose layout is what d already holds. A
                // MULRK ends with its last column as well: numbers in columns 3, 4 and 5 start
                // with column 2 and end with 4, both counted from 0.
                if (j == i + 1) {
                    sheet += rec(0x027E, d);
                } else {
                    put16(d, std::uint32_t(cells[j - 1].col - 1));
                    sheet += rec(0x00BD, d);
                    // Skips the numbers just written; the loop's own step then moves to the first
                    // cell that did not join.
                    i = j - 1;
                }
            } else {
                sheet += rec(0x0203, cellHead(c, 15) + value);
            }
            break;
        }
        case Cell::Text:
            if (c.formula) {
                // Says that the text follows in the STRING record behind it, which is written for
                // an empty text too. That record is all that separates an empty result from a
                // missing one, NoResult below.
                sheet += formulaRecord(c, 15, special(0, 0));
                sheet += rec(0x0207, unicodeString(c.text));
            } else if (c.style % 2) {
                sheet += rec(0x0204, cellHead(c, 15) + unicodeString(c.text));
            } else {
                std::string d = cellHead(c, 15);
                // The index the string is about to get in the table. sstRecords writes the strings
                // in this same order, each as its own entry.
                put32(d, std::uint32_t(strings.size()));
                strings.push_back({c.text, c.style});
                sheet += rec(0x00FD, d);
            }
            break;
        case Cell::Bool:
            // The last byte of a BOOLERR record tells a truth value (0) from an error code (1),
            // here and in the next case.
            sheet += c.formula ? formulaRecord(c, 15, special(1, c.flag)) : rec(0x0205, cellHead(c, 15) + char(c.flag) + '\0');
            break;
        case Cell::Error:
            sheet += c.formula ? formulaRecord(c, 15, special(2, kErrorCodes[c.error]))
                               : rec(0x0205, cellHead(c, 15) + char(kErrorCodes[c.error]) + '\x01');
            break;
        case Cell::NoResult:
            // A text result whose STRING record is left out.
            sheet += formulaRecord(c, 15, special(0, 0));
            break;
        case Cell::Date:
        case Cell::IsoDate: {
            const double serial = c.days - (date1904 ? k1904 : 0) + c.seconds / 86400.0;
            std::string value(8, '\0');
            std::memcpy(value.data(), &serial, 8);
            // Dates are plain numbers that only their cell format, 16 to 18, marks as dates. An
            // ISO date is written the same way, since the format has no such cell, and the formula
            // flag of either is ignored.
            sheet += rec(0x0203, cellHead(c, 15 + c.format) + value);
            break;
        }
        default:
            break;
        }
    }
    sheet += rec(0x000A, "");
    const std::string sst = sstRecords(strings, room);
    std::string globals = globalsOf(0, sst, 0, date1904);
    // Brings a short stream over the 4096 bytes below which it would belong in the mini stream.
    // With 600 bytes of globals and 400 of sheet the filler is 3100, and with the four bytes of
    // its record header the stream has 4104.
    const size_t filler = globals.size() + sheet.size() < 4096 + 4 ? 4096 + 4 - globals.size() - sheet.size() : 0;
    // The sheet begins right after the globals, so its offset is their length. The inner call
    // measures them, filler included, with a dummy offset; the outer one writes the same bytes
    // with the true offset.
    globals = globalsOf(std::uint32_t(globalsOf(0, sst, filler, date1904).size()), sst, filler, date1904);
    return compoundFile(globals + sheet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every choice is drawn from this one provider, the sheet first and then how it is written.
    // Adding or moving a draw changes what each saved corpus input stands for. When the input runs
    // out, each range yields its lowest value, so the sheet simply ends.
    FuzzedDataProvider in(data, size);
    excel::Workbook::Sheet sheet;
    QString error;
#if FUZZ_GEN == 1
    // The size limits of the .xlsx format; the .xls branch uses its smaller ones, 65536 rows and
    // 256 columns, which also keep the positions within 16 bits.
    std::vector<Cell> cells = sheetOf(in, 1048576, 16384);
    const std::string file = xlsxOf(in, cells);
    const QByteArray bytes(file.data(), qsizetype(file.size()));
    // The file was written to be valid, so a refusal by either step is a finding, just like a
    // wrong cell.
    if (!excel::detail::checkZip(bytes, error) || !excel::detail::loadOrcus(bytes, false, sheet, error)) {
        std::fprintf(stderr, "fuzz_generated: a written .xlsx is refused: %s\n", qPrintable(error));
        std::abort();
    }
#else
    std::vector<Cell> cells = sheetOf(in, 65536, 256);
    const std::string file = xlsOf(in, cells);
    const QByteArray bytes(file.data(), qsizetype(file.size()));
    if (!excel::detail::soundWorkbook(bytes, error) || !excel::detail::readWorkbookStream(bytes, sheet, error)) {
        std::fprintf(stderr, "fuzz_generated: a written .xls is refused: %s\n", qPrintable(error));
        std::abort();
    }
#endif
    check(cells, sheet);
    return 0;
}
