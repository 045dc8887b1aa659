#!/usr/bin/python3
"""Writes the workbooks that every Excel import reads in tst_workbook_imports: one sheet whose
titles feed the parts, opening-stock, customer, repair-item and stocktake imports at once, as
other tools write it.

  openpyxl.xlsx                   openpyxl 3.0.9 (/usr/bin/python3): the sheet part named by an
                                  absolute path, texts inline, error values as t="e", formulas
                                  without a result (<f>3*3</f><v></v>)
  libreoffice.xlsx, .xls, .ods    LibreOffice's conversions of openpyxl.xlsx
                                  (soffice --headless --convert-to ...): formulas with the
                                  results LibreOffice computed
  openpyxl1904.xlsx,              the same sheet in the 1904 date system (<workbookPr
  libreoffice1904.xlsx, .xls      date1904="1"/>), and LibreOffice's conversions of it
  xlsxwriter.xlsx                 XlsxWriter 3.0.2 (libxlsxwriter is its C port and writes
                                  formulas the same way): formulas stored as 0 in a workbook
                                  marked to be calculated on opening (fullCalcOnLoad)
  written.xlsx                    written here: every part named by an absolute path, shared
                                  strings with the three forms of an empty string, NaN and
                                  infinities in number cells, formulas without <v>
  written.xls                     written here (BIFF8): an empty shared string, error values as
                                  BOOLERR records and as a formula's result, NaN and infinities,
                                  number formulas with their result but marked to be calculated
                                  on opening, a text formula without the STRING record of its
                                  result
  xlwt.xls                        xlwt 1.3.0 (Debian's python3-xlwt), which calculates nothing:
                                  every formula stores an empty text as its result
  odfpy.ods                       odfpy 1.4.2 (Debian's python3-odf): formulas without a result
                                  type or value; error values as the texts a spreadsheet shows
  phones.xls, phones.ods          one column of phone numbers for the SMS import, a formula
                                  without a result in the middle, by xlwt and odfpy
  edge.xls, edge.ods              by xlwt and odfpy, the titles above: figures that round to 0
                                  (0.00001, -0.00001, 1e-300, the text "1E-300") and one that
                                  does not (0.00005) in every number column; names, codes and a
                                  phone number holding a NUL, U+001F or U+FFFD (the writers keep
                                  them as they are)
  edge.xlsx                       the same rows by XlsxWriter, which writes a control character
                                  in a text as Excel does: _x0000_, _x001F_
  phones_control.xls, .ods        a column of phone numbers, one holding a NUL, by xlwt and odfpy

Run it in this folder with /usr/bin/python3; the outputs are committed beside it. Names on the
command line write those files only (LibreOffice's conversions need soffice and openpyxl):
    /usr/bin/python3 make_fixtures.py written xlwt odfpy phones edge"""
import datetime
import importlib.util
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    sys.modules[name] = module
    spec.loader.exec_module(module)
    return module


biff = load("reader_fixtures", os.path.join(HERE, "..", "..", "grid", "data", "make_fixtures.py"))


class Err(str):
    """An error value of the sheet."""


class Formula(str):
    """A formula ("=3*3") and the result a writer that stores one gives it."""

    def __new__(cls, text, result):
        f = str.__new__(cls, text)
        f.result = result
        return f


NAN, INF = float("nan"), float("inf")
DAY = datetime.date(2024, 5, 1)

TITLES = ["配件编码", "配件名称", "零售价格", "计划进价1", "库存数量", "成本均价",
          "客户编号", "客户名称", "联系电话", "联系人", "备注", "期初金额", "业务员",
          "维修代码", "维修名称", "标准工时", "每工时收费", "盘点数量", "日期", "是否"]


def bad_row(n, part, customer, item, value):
    """Row n: every number field holds value, the texts are ordinary."""
    return ["P%d" % n, part, value, value, value, value, "C%d" % n, customer, "1390000000%d" % n,
            "联系%d" % n, "备注%d" % n, value, "业务%d" % n, "R%d" % n, item, value, value, value, None, None]


# The number columns: 零售价格, 计划进价1, 库存数量, 成本均价, 期初金额, 标准工时, 每工时收费, 盘点数量.
NUMBER_COLUMNS = [2, 3, 4, 5, 11, 15, 16, 17]


def one_bad_row(n, part, customer, item, column, value):
    """Row n: good numbers but value in the given column."""
    row = bad_row(n, part, customer, item, 2)
    row[column] = value
    return row


THREE_TIMES_THREE = Formula("=3*3", 9)


# None: no cell; "": a text cell holding the empty text (rows 3 to 5).
ROWS = [
    TITLES,
    ["P1", "刹车片", 120.5, 80, 10, 8.25, "C1", "张三", 13812345678, "李四", "前轮", 100.5, "王五",
     "R1", "换机油", 2, 80, 3, DAY, True],
    ["P2", "机油滤芯", "", "", "", "", "C2", "赵六", "", "", "", "", "", "R2", "补胎", "", "", "", None, None],
    ["P3", "火花塞", "", "", "", "", "C3", "钱七", "", "", "", "", "", "R3", "洗车", "", "", "", None, None],
    ["P4", "雨刮片", "", "", "", "", "C4", "孙八", "", "", "", "", "", "R4", "打蜡", "", "", "", None, None],
    bad_row(5, "空气滤芯", "周九", "换胎", Err("#DIV/0!")),
    bad_row(6, "刹车盘", "吴十", "四轮定位", Err("#N/A")),
    bad_row(7, "轮胎", "郑一", "喷漆", 1e20),
    bad_row(8, "电瓶", "冯二", "钣金", 1e300),
    ["P9", "后面的配件", 15, 9, 1, 1, "C9", "陈三", "010-12345678", "褚四", "后面", 0, "卫五",
     "R9", "抛光", 0.5, 20, 6, DAY, False],
    # Texts that are no numbers, a date, a boolean and a negative number in every number column.
    bad_row(11, "机油", "秦一", "换油", "1,5"),
    bad_row(12, "齿轮油", "尤二", "换齿轮油", "12abc"),
    bad_row(13, "刹车油", "许三", "换刹车油", "¥12"),
    bad_row(14, "防冻液", "何四", "换防冻液", "12%"),
    bad_row(15, "玻璃水", "吕五", "加玻璃水", DAY),
    bad_row(16, "雨刷", "施六", "换雨刷", True),
    bad_row(17, "减震器", "张七", "换减震", -3),
    # One column at a time, for the fields an import reads after its first number field.
    one_bad_row(18, "球头", "孔八", "换球头", 2, "12abc"),           # 零售价格
    one_bad_row(19, "拉杆", "曹九", "换拉杆", 4, "12abc"),           # 库存数量
    one_bad_row(20, "皮带", "严十", "换皮带", 5, "12abc"),           # 成本均价
    one_bad_row(21, "水泵", "华一", "换水泵", 16, "12abc"),          # 每工时收费
    one_bad_row(22, "节温器", "金二", "换节温器", 16, -80),          # 每工时收费
    one_bad_row(23, "空调滤芯", "魏三", "换空调滤芯", 15, 9999999999.9999),   # 标准工时
    # Codes already on record in another letter case.
    ["p1", "刹车片二", 1, 1, 1, 1, "c1", "张三二", None, None, None, 1, None, "r1", "换机油二", 1, 1, 1, None, None],
    # Formulas in every number column, then in every name column.
    bad_row(25, "火花塞二", "陶四", "洗车二", THREE_TIMES_THREE),
    ["P26", Formula('="机油"&"格"', "机油格"), 2, 2, 2, 2, "C26", Formula('="姜"&"五"', "姜五"), None, None, None, 2,
     None, "R26", Formula('="补"&"漆"', "补漆"), 2, 2, 2, None, None],
]
# Only the files written here can hold numbers that are not finite (openpyxl writes an empty
# value, LibreOffice has none).
NOT_FINITE = [
    bad_row(27, "灯泡", "蒋六", "保养", NAN),
    bad_row(28, "喇叭", "沈七", "检测", INF),
    bad_row(29, "油漆", "韩八", "清洗", -INF),
]


def number_text(v):
    if math.isnan(v):
        return "NaN"
    if math.isinf(v):
        return "INF" if v > 0 else "-INF"
    return repr(v)


def serial(day):
    return (day - datetime.date(1899, 12, 30)).days


# ---------------------------------------------------------------- openpyxl and LibreOffice

def write_openpyxl(path, epoch1904=False):
    import openpyxl
    from openpyxl.utils.datetime import CALENDAR_MAC_1904
    wb = openpyxl.Workbook()
    if epoch1904:
        wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "导入"
    for r, row in enumerate(ROWS, start=1):
        for c, v in enumerate(row, start=1):
            if v is None:
                continue
            cell = ws.cell(row=r, column=c, value=str(v) if isinstance(v, Err) else v)
            if isinstance(v, datetime.date):
                cell.number_format = "yyyy-mm-dd"
    wb.save(path)


def write_xlsxwriter(path, rows=ROWS):
    import xlsxwriter
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("导入")
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is None or v == "":
                continue
            if isinstance(v, Formula):
                ws.write_formula(r, c, v)
            elif isinstance(v, str):
                ws.write_string(r, c, v)
            elif isinstance(v, bool):
                ws.write_boolean(r, c, v)
            elif isinstance(v, datetime.date):
                ws.write_datetime(r, c, datetime.datetime(v.year, v.month, v.day), date)
            else:
                ws.write_number(r, c, v)
    wb.close()


def convert(source, fmt, target):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["soffice", "--headless", "--convert-to", fmt, "--outdir", out, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        produced = [f for f in os.listdir(out)]
        assert len(produced) == 1, produced
        shutil.move(os.path.join(out, produced[0]), target)


# ---------------------------------------------------------------- written.xlsx

EMPTY_FORMS = {3: "<si><t></t></si>", 4: "<si><t/></si>", 5: "<si></si>"}


def col_name(c):
    name = ""
    c += 1
    while c:
        c, rem = divmod(c - 1, 26)
        name = chr(ord("A") + rem) + name
    return name


def written_xlsx(path):
    rows = ROWS + NOT_FINITE
    strings, index = [], {}

    def shared(text, row):
        key = (text, EMPTY_FORMS.get(row) if text == "" else None)
        if key not in index:
            index[key] = len(strings)
            strings.append(key[1] if text == "" else "<si><t xml:space=\"preserve\">%s</t></si>" % escape(text))
        return index[key]

    xml_rows = []
    for r, row in enumerate(rows, start=1):
        cells = []
        for c, v in enumerate(row):
            ref = "%s%d" % (col_name(c), r)
            if v is None:
                continue
            if isinstance(v, Err):
                cells.append('<c r="%s" t="e"><v>%s</v></c>' % (ref, escape(v)))
            elif isinstance(v, Formula):
                kind = ' t="str"' if isinstance(v.result, str) else ""
                cells.append('<c r="%s"%s><f>%s</f></c>' % (ref, kind, escape(v[1:])))
            elif isinstance(v, str):
                cells.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, shared(v, r)))
            elif isinstance(v, bool):
                cells.append('<c r="%s" t="b"><v>%d</v></c>' % (ref, v))
            elif isinstance(v, datetime.date):
                cells.append('<c r="%s" s="1"><v>%d</v></c>' % (ref, serial(v)))
            else:
                cells.append('<c r="%s"><v>%s</v></c>' % (ref, number_text(v)))
        xml_rows.append('<row r="%d">%s</row>' % (r, "".join(cells)))
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
    ct = "application/vnd.openxmlformats-officedocument.spreadsheetml."
    parts = [
        ("[Content_Types].xml",
         '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="%ssheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="%sworksheet+xml"/>'
         '<Override PartName="/xl/sharedStrings.xml" ContentType="%ssharedStrings+xml"/>'
         '<Override PartName="/xl/styles.xml" ContentType="%sstyles+xml"/></Types>' % (ct, ct, ct, ct)),
        ("_rels/.rels",
         '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">'
         '<Relationship Id="rId1" Type="%s/officeDocument" Target="/xl/workbook.xml"/></Relationships>' % (pkg, rel)),
        ("xl/workbook.xml",
         '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s"><sheets>'
         '<sheet name="导入" sheetId="1" r:id="rId1"/></sheets></workbook>' % (main, rel)),
        ("xl/_rels/workbook.xml.rels",
         '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">'
         '<Relationship Id="rId1" Type="%s/worksheet" Target="/xl/worksheets/sheet1.xml"/>'
         '<Relationship Id="rId2" Type="%s/sharedStrings" Target="/xl/sharedStrings.xml"/>'
         '<Relationship Id="rId3" Type="%s/styles" Target="/xl/styles.xml"/></Relationships>' % (pkg, rel, rel, rel)),
        ("xl/styles.xml",
         '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="%s">'
         '<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>'
         '<fonts count="1"><font><sz val="11"/><name val="宋体"/></font></fonts>'
         '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
         '<borders count="1"><border/></borders>'
         '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
         '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
         '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
         '</styleSheet>' % main),
        ("xl/sharedStrings.xml",
         '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>'
         % (main, len(strings), len(strings), "".join(strings))),
        ("xl/worksheets/sheet1.xml",
         '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>'
         % (main, "".join(xml_rows))),
    ]
    stamp = (2024, 5, 1, 0, 0, 0)
    with zipfile.ZipFile(path, "w") as z:
        for name, text in parts:
            z.writestr(zipfile.ZipInfo(name, stamp), text, compress_type=zipfile.ZIP_DEFLATED)


# ---------------------------------------------------------------- written.xls

ERROR_CODES = {"#DIV/0!": 0x07, "#N/A": 0x2A}


def boolerr(r, c, value, is_error):
    return biff.rec(0x0205, struct.pack("<HHHBB", r, c, biff.XF_GENERAL, value, 1 if is_error else 0))


def formula_error(r, c, code):
    # A formula (=NA()) whose stored result is an error: 0x02 in the first byte, the code in the
    # third, 0xFFFF in the last two of the 8-byte value.
    value = struct.pack("<BBBBBBH", 2, 0, code, 0, 0, 0, 0xFFFF)
    rgce = b"\x42\x00\x0a\x00"   # tFuncVar, no arguments, NA()
    return biff.rec(0x0006, struct.pack("<HHH", r, c, biff.XF_GENERAL) + value
                    + struct.pack("<HIH", 0, 0, len(rgce)) + rgce)


def formula_without_text(r, c):
    # A formula (=""&"") whose result is a text: 0x00 in the first byte; the STRING record that
    # holds the text is left out.
    value = struct.pack("<BBBBBBH", 0, 0, 0, 0, 0, 0, 0xFFFF)
    rgce = b"\x17\x00\x00\x17\x00\x00\x08"   # tStr "", tStr "", tConcat
    return biff.rec(0x0006, struct.pack("<HHH", r, c, biff.XF_GENERAL) + value
                    + struct.pack("<HIH", 0, 0, len(rgce)) + rgce)


def formula_calculated_on_opening(r, c, cached, rgce):
    # A number formula with its result, its options marked "calculate on open" (0x0002).
    return biff.rec(0x0006, struct.pack("<HHHdHIH", r, c, biff.XF_GENERAL, cached, 0x0002, 0, len(rgce)) + rgce)


def written_xls():
    rows = ROWS + NOT_FINITE
    sst, index = [], {}

    def shared(text):
        if text not in index:
            index[text] = len(sst)
            sst.append(text)
        return index[text]

    out = biff.bof(0x0010) + biff.dimensions(len(rows), len(TITLES))
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, Err):
                # the #N/A row holds formulas, the others constants
                out += formula_error(r, c, ERROR_CODES[v]) if v == "#N/A" else boolerr(r, c, ERROR_CODES[v], True)
            elif isinstance(v, Formula):
                # =3*3 with its result, marked to be calculated on opening; a text formula
                # without its result
                out += (formula_without_text(r, c) if isinstance(v.result, str)
                        else formula_calculated_on_opening(r, c, float(v.result), b"\x1e\x03\x00\x1e\x03\x00\x05"))
            elif isinstance(v, str):
                out += biff.labelsst(r, c, shared(v))
            elif isinstance(v, bool):
                out += boolerr(r, c, int(v), False)
            elif isinstance(v, datetime.date):
                out += biff.number(r, c, float(serial(v)), biff.XF_DATE_CUSTOM)
            elif isinstance(v, int) and abs(v) < 1 << 29:
                out += biff.rk_int(r, c, v)
            else:
                out += biff.number(r, c, float(v))
    sheet = out + biff.rec(0x000A)
    names = ["导入"]
    g = biff.globals_records([0], names, sst)
    filler = max(0, 4096 - (len(g) + len(sheet)) - 4)
    g = biff.globals_records([0], names, sst, filler)
    g = biff.globals_records([len(g)], names, sst, filler)
    return biff.compound_file(g + sheet)


# ---------------------------------------------------------------- xlwt and odfpy

def write_xlwt(path, rows):
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("导入")
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, Err):
                ws.row(r).set_cell_error(c, ERROR_CODES[v])  # its map lacks the text "#N/A"
            elif isinstance(v, Formula):
                ws.write(r, c, xlwt.Formula(v[1:]))
            elif isinstance(v, datetime.date):
                ws.write(r, c, v, date)
            else:
                ws.write(r, c, v)
    wb.save(path)


def write_odfpy(path, rows):
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.table import Table, TableRow, TableCell
    from odf.text import P
    doc = OpenDocumentSpreadsheet()
    table = Table(name="导入")
    for row in rows:
        tr = TableRow()
        for v in row:
            if v is None:
                tr.addElement(TableCell())
                continue
            if isinstance(v, Formula):
                # No result: odfpy calculates nothing.
                cell = TableCell(formula="of:" + v)
            elif isinstance(v, Err) or isinstance(v, str):
                cell = TableCell(valuetype="string")
                if v:
                    cell.addElement(P(text=str(v)))
            elif isinstance(v, bool):
                cell = TableCell(valuetype="boolean", booleanvalue="true" if v else "false")
                cell.addElement(P(text="TRUE" if v else "FALSE"))
            elif isinstance(v, datetime.date):
                cell = TableCell(valuetype="date", datevalue=v.isoformat())
                cell.addElement(P(text=v.isoformat()))
            else:
                cell = TableCell(valuetype="float", value=repr(v))
                cell.addElement(P(text=repr(v)))
            tr.addElement(cell)
        table.addElement(tr)
    doc.spreadsheet.addElement(table)
    doc.save(path)


# Column 1: a number, a formula without a result, a text, an empty cell, a number not read.
PHONES = [[13800000001], [Formula("=13800000000+2", 13800000002)], ["13800000003"], [None], [13800000005]]


# Sheet row n holds the codes P<n>, C<n>, R<n>.
EDGE_ROWS = [
    TITLES,
    bad_row(2, "刹车片", "张三", "换机油", 0.00001),
    bad_row(3, "机油滤芯", "赵六", "补胎", -0.00001),
    bad_row(4, "火花塞", "钱七", "洗车", 1e-300),
    bad_row(5, "雨刮片", "孙八", "打蜡", 0.00005),
    bad_row(6, "空气滤芯", "周九", "换胎", "1E-300"),
    bad_row(7, "刹车\0片", "吴\0十", "四轮\0定位", 2),
    ["P\x1f8", "刹车盘", 2, 2, 2, 2, "C\x1f8", "郑一", "13900000008", "联系8", "备注8", 2, "业务8",
     "R\x1f8", "喷漆", 2, 2, 2, None, None],
    one_bad_row(9, "轮胎", "冯二", "钣金", 8, "1380000\0 0004"),
    bad_row(10, "电\ufffd瓶", "陈\ufffd三", "抛\ufffd光", 2),
]
PHONES_CONTROL = [[13800000001], ["1380000\0 0004"], ["13800000003"]]


def write_all(which):
    if "libreoffice" in which:
        write_openpyxl("openpyxl.xlsx")
        convert("openpyxl.xlsx", "xlsx:Calc MS Excel 2007 XML", "libreoffice.xlsx")
        convert("openpyxl.xlsx", "xls:MS Excel 97", "libreoffice.xls")
        convert("openpyxl.xlsx", "ods", "libreoffice.ods")
        write_openpyxl("openpyxl1904.xlsx", epoch1904=True)
        convert("openpyxl1904.xlsx", "xlsx:Calc MS Excel 2007 XML", "libreoffice1904.xlsx")
        convert("openpyxl1904.xlsx", "xls:MS Excel 97", "libreoffice1904.xls")
    if "xlsxwriter" in which:
        write_xlsxwriter("xlsxwriter.xlsx")
    if "written" in which:
        written_xlsx("written.xlsx")
        with open("written.xls", "wb") as f:
            f.write(written_xls())
    if "xlwt" in which:
        write_xlwt("xlwt.xls", ROWS)
    if "odfpy" in which:
        write_odfpy("odfpy.ods", ROWS)
    if "phones" in which:
        write_xlwt("phones.xls", PHONES)
        write_odfpy("phones.ods", PHONES)
    if "edge" in which:
        write_xlwt("edge.xls", EDGE_ROWS)
        write_odfpy("edge.ods", EDGE_ROWS)
        write_xlsxwriter("edge.xlsx", EDGE_ROWS)
        write_xlwt("phones_control.xls", PHONES_CONTROL)
        write_odfpy("phones_control.ods", PHONES_CONTROL)


if __name__ == "__main__":
    os.chdir(HERE)
    write_all(sys.argv[1:] or ["libreoffice", "xlsxwriter", "written", "xlwt", "odfpy", "phones", "edge"])
