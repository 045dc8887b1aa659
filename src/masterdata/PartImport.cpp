/*
 * Turns one sheet row into catalogue or stock data and reports the outcome as a name with an
 * optional failure text, so an empty failure means the row was taken. Both importers work in the
 * same order: refuse bad text, read the figures, judge them, and only then touch the stored data.
 * A new part is inserted here together with its opening stock, while the opening-stock import
 * leaves its writing to saveOpeningStock. Database, range and other standard exceptions are turned
 * into the failure text of the row.
 */
#include "masterdata/PartImport.h"

#include "core/ledger/StockLedger.h"
#include "masterdata/OpeningStock.h"
#include "masterdata/PartService.h"
#include "masterdata/Pinyin.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/NumberText.h"

#include <optional>

namespace masterdata {

using money::Fixed4;

namespace {

const QString kNoWarehouse = QStringLiteral("导入的配件有库存数量，请选择存放仓库！");

// The cell as a number; nullopt when it is not one.
std::optional<Fixed4> number(const QString& text)
{
    bool ok = false;
    const Fixed4 v = Fixed4::fromString(text, &ok);
    return ok ? std::optional<Fixed4>(v) : std::nullopt;
}

// A number cell of the row: nullopt unless it holds a number; a cell that is not empty and no
// number refuses the row (the first such failure names its field).
std::optional<Fixed4> numberCell(const imports::Row& row, int field, QString* failure)
{
    const QString t = row.text(field);
    // The first failure is kept: once a text is set, later bad cells are still read but no longer
    // change it. The caller can therefore read a whole row of cells and test failure once at the
    // end.
    if (failure->isEmpty())
        *failure = imports::numberCellRefusal(t, partImportFields().value(field));
    const money::NumberReading n = money::readNumber(t);
    return n.ok() ? std::optional<Fixed4>(n.value) : std::nullopt;
}

// The import flag: empty is false, a number is false only when 0, True/False in any case.
std::optional<bool> flagOf(const QString& cell)
{
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return false;
    // The number is tried before the words, so 1, 2 and -1 all mean imported, and 0 or 0.0 means
    // not. A text that is neither a number nor true/false ends as nullopt, which the caller must
    // tell apart from a plain false.
    if (const auto n = number(t))
        return !n->isZero();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString modelOf(const QSqlDatabase& db, const imports::Row& row)
{
    if (!row.isMapped(PI_Model))
        return kAllModels;
    // A model name that matches no Part_Class row is not an error: the part is filed under
    // kAllModels, just as when the column is not mapped. When several nodes share the name, limit
    // 1 takes one of them.
    const QVariant code =
        db::scalar(db, QStringLiteral("select Child_Num from Part_Class where NoteName=:v0 limit 1"), {row.text(PI_Model)});
    return code.isValid() && !code.isNull() ? code.toString() : kAllModels;
}

} // namespace

const QStringList& partImportFields()
{
    // The position of each title must equal its PartImportField value, because numberCell and the
    // figure check look titles up by field number. PI_Qty is 17, for example, and entry 17 is
    // "库存数量". A field added to the enum needs its title at the same place here.
    static const QStringList fields{
        QStringLiteral("配件编码"),  QStringLiteral("配件名称"),  QStringLiteral("单位"),      QStringLiteral("适用车型"),
        QStringLiteral("规格"),      QStringLiteral("品牌"),      QStringLiteral("是否进口"),  QStringLiteral("计划进价1"),
        QStringLiteral("计划进价2"), QStringLiteral("计划进价3"), QStringLiteral("批发价格1"), QStringLiteral("批发价格2"),
        QStringLiteral("批发价格3"), QStringLiteral("零售价格"),  QStringLiteral("最低售价"),  QStringLiteral("产地"),
        QStringLiteral("备注"),      QStringLiteral("库存数量"),  QStringLiteral("成本均价")};
    return fields;
}

imports::RowResult importPartRow(const ledger::Context& ctx, const imports::Row& row, const QString& warehouse)
{
    const QString code = row.text(PI_Code).trimmed();
    imports::RowResult r{row.text(PI_Name), {}};
    // An empty refusal means the text passed. This comes first, so a row with unusable text never
    // reaches the database.
    if ((r.failure = imports::badTextRefusal(row, {PI_Code, PI_Name})).size())
        return r;
    try {
        const auto imported = flagOf(row.text(PI_Import));
        if (!imported) {
            r.failure = QStringLiteral("是否进口的内容无效：") + row.text(PI_Import);
            return r;
        }
        // An empty price or cost is 0, an empty quantity books no stock.
        Fixed4 prices[PI_Minimum - PI_Purchase1 + 1];
        // The slots are offset by PI_Purchase1, so the eight prices from field 7 to field 14 fill
        // slots 0 to 7, and PI_Retail (13) lands in slot 6. This relies on the price fields
        // staying consecutive in the enum.
        for (int f = PI_Purchase1; f <= PI_Minimum; ++f)
            prices[f - PI_Purchase1] = numberCell(row, f, &r.failure).value_or(Fixed4{});
        const Fixed4 cost = numberCell(row, PI_Cost, &r.failure).value_or(Fixed4{});
        const std::optional<Fixed4> qty = numberCell(row, PI_Qty, &r.failure);
        // Bad cells have also become 0 or nullopt by now, so this test must stand before any use
        // of the figures. Prices are read first, then cost, then quantity: a row with both a bad
        // cost and a bad quantity reports the cost.
        if (!r.failure.isEmpty())
            return r;
        const auto priceOf = [&](int f) { return prices[f - PI_Purchase1]; };
        // Only a row that really carries a quantity needs a warehouse. Rows with an empty quantity
        // cell pass without one.
        if (qty && warehouse.isEmpty()) {
            r.failure = kNoWarehouse;
            return r;
        }
        // The cost is judged only along with a quantity, since without one it is not stored
        // anywhere.
        if (qty) {
            r.failure = openingFiguresRefusal(*qty, cost, partImportFields().at(PI_Qty), partImportFields().at(PI_Cost));
            if (!r.failure.isEmpty())
                return r;
        }
        // The duplicate check, the insert and the stock booking share one transaction. The
        // duplicate's message quotes the stored code, which may differ in letter case from the one
        // in the sheet.
        db::Transaction tx(ctx.db);
        if (const QVariant stored = db::scalar(ctx.db, QStringLiteral("select P_ID from PartBasic where P_ID=:v0"), {code});
            stored.isValid()) {
            r.failure = QStringLiteral("第%1行的配件编码“%2”已经存在").arg(row.number()).arg(stored.toString());
            return r;
        }
        const QString name = r.name;
        // Values are bound by position, so the list must follow the column order exactly, 26 of
        // each. The model code goes into P_Specifications and the PI_Type text into P_Type.
        // Columns that the import has no field for, such as weight, pages and stock limits, get
        // fixed zero or empty values.
        db::exec(ctx.db,
                 QStringLiteral("insert into PartBasic(P_ID,P_Name,P_NameShort,P_Unit,P_Type,P_Specifications,P_Brand,P_Address,"
                                "P_Import,P_PurchasePrice1,P_PurchasePrice2,P_PurchasePrice3,P_TradePrice1,P_TradePrice2,"
                                "P_TradePrice3,P_RetailPrice,P_MinimumPrice,P_P_Number,P_Weight,P_HandBook,P_BeginPage,"
                                "P_EndPage,P_StockUp,P_StockDown,P_BZ,P_StopUse) "
                                "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,"
                                ":v19,:v20,:v21,:v22,:v23,:v24,:v25)"),
                 {code, name, pinyin::GetPinyinCode(name, 0, 50), row.text(PI_Unit), row.text(PI_Type), modelOf(ctx.db, row),
                  row.text(PI_Brand), row.text(PI_Address), *imported ? 1 : 0, priceOf(PI_Purchase1).toDb(),
                  priceOf(PI_Purchase2).toDb(), priceOf(PI_Purchase3).toDb(), priceOf(PI_Trade1).toDb(),
                  priceOf(PI_Trade2).toDb(), priceOf(PI_Trade3).toDb(), priceOf(PI_Retail).toDb(),
                  priceOf(PI_Minimum).toDb(), 0, 0, QString(), QStringLiteral("0"), QStringLiteral("0"), 0, 0,
                  row.text(PI_Remark), 0});
        // This tests for the presence of a quantity, not its size: a cell holding 0 still sets an
        // opening stock of 0, while an empty cell sets none.
        if (qty) {
            ledger::setOpeningStock(ctx, openingLine(ctx, code, warehouse, *qty, cost));
        }
        // The commit comes last, so a failure while booking the stock does not leave a part behind
        // without it.
        tx.commit();
    } catch (const db::DbError& e) {
        r.failure = e.text();
    } catch (const money::OutOfRange&) {
        r.failure = money::OutOfRange::text();
    } catch (const std::exception& e) {
        // The general handler follows the two specific ones so that those keep their own message
        // texts.
        r.failure = QString::fromUtf8(e.what());
    }
    return r;
}

const QStringList& openingImportFields()
{
    static const QStringList fields{QStringLiteral("商品编码"), QStringLiteral("期初数量"), QStringLiteral("期初成本")};
    return fields;
}

imports::RowResult importOpeningRow(const ledger::Context& ctx, const imports::Row& row, const QString& warehouse)
{
    const QString typed = row.text(QI_Code).trimmed();
    imports::RowResult r{typed, {}};
    if ((r.failure = imports::badTextRefusal(row, {QI_Code})).size())
        return r;
    // An empty cell gives 0 and no failure. A cell that cannot be read sets r.failure and gives
    // nullopt, so the callers below need only test the result and return r.
    const auto cellNumber = [&](int field, const QString& what, int decimals) -> std::optional<Fixed4> {
        const QString t = row.text(field);
        const money::NumberReading n = money::readNumber(t, money::Rounding::HalfAwayFromZero, money::kEntryLimit, decimals);
        if (n.problem == money::NumberProblem::Empty)
            return Fixed4{};
        if (!n.ok()) {
            r.failure = money::numberProblemText(n.problem, what, t);
            return std::nullopt;
        }
        return n.value;
    };
    try {
        const auto qty = cellNumber(QI_Qty, QStringLiteral("期初数量"), 4);
        if (!qty)
            return r;
        // Opening costs are kept to the cent.
        const auto cost = cellNumber(QI_Cost, QStringLiteral("期初成本"), 2);
        if (!cost)
            return r;
        r.failure = openingFiguresRefusal(*qty, *cost, QStringLiteral("期初数量"), QStringLiteral("期初成本"));
        if (!r.failure.isEmpty())
            return r;
        const QVariant stored = db::scalar(ctx.db, QStringLiteral("select P_ID from PartBasic where P_ID=:v0"), {typed});
        // From here on the stored spelling is used for both the log and the booking. With no match
        // the typed code stays in place and saveOpeningStock gets to refuse it.
        if (stored.isValid())
            r.name = stored.toString();
        OpeningEntry e;
        e.warehouse = warehouse;
        e.partId = r.name;
        e.qty = *qty;
        e.cost = *cost;
        e.kindText = QStringLiteral("期初建账(导入)");
        // A refusal by saveOpeningStock comes back as an Outcome rather than an exception, so its
        // message has to be copied into the row's result.
        const Outcome out = saveOpeningStock(ctx, e);
        if (!out.ok())
            r.failure = out.message;
    } catch (const db::DbError& e) {
        r.failure = e.text();
    } catch (const money::OutOfRange&) {
        r.failure = money::OutOfRange::text();
    } catch (const std::exception& e) {
        r.failure = QString::fromUtf8(e.what());
    }
    return r;
}

} // namespace masterdata
