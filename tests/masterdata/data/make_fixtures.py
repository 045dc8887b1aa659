#!/usr/bin/python3
"""Writes parts.xls and parts.xlsx, the same small parts sheet in both formats, for the parts
import tests. Run it in this folder; the outputs are committed beside it. The .xls records and
compound file come from the reader tests' generator."""
import os
import sys
import zipfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "grid", "data"))
import make_fixtures as biff  # noqa: E402

# None: an empty cell; str: a text cell; int/float: a number cell.
ROWS = [
    ["配件编码", "配件名称", "单位", "适用车型", "品牌 ", "是否进口", "零售价格", "计划进价1", "库存数量", "成本均价", "备注"],
    ["A001", "刹车片", "个", "奥迪A6", "博世", 0, 120.5, 80, 10, 8.25, "前轮"],
    ["a002", "机油滤芯", "个", "奥迪A6", "曼牌", 0, 30, 20, 5, 4, None],
    ["A003", "火花塞", "只", "奥迪A6", "NGK", "是", 15, 9, 1, 1, None],
    ["A004", "雨刮片", "副", "无此车型", None, "TRUE", None, None, 0, None, None],
    ["A005", "空气滤芯", "个", "奥迪A6", None, 1, 35, 20, "十个", 3, None],
    ["  ", "空编码", None, None, None, None, None, None, None, None, None],
    ["A006", "后面的数据", "个", None, None, 0, 1, 1, 1, 1, None],
]


def xls_bytes():
    out = biff.bof(0x0010) + biff.dimensions(len(ROWS), len(ROWS[0]))
    for r, row in enumerate(ROWS):
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, str):
                out += biff.label(r, c, v)
            elif isinstance(v, int):
                out += biff.rk_int(r, c, v)
            else:
                out += biff.number(r, c, v)
    sheet = out + biff.rec(0x000A)
    names = ["配件"]
    g = biff.globals_records([0], names, [])
    filler = max(0, 4096 - (len(g) + len(sheet)) - 4)
    g = biff.globals_records([0], names, [], filler)
    g = biff.globals_records([len(g)], names, [], filler)
    return biff.compound_file(g + sheet)


def col_name(c):
    return chr(ord("A") + c)


def sheet_xml():
    rows = []
    for r, row in enumerate(ROWS):
        cells = []
        for c, v in enumerate(row):
            ref = "%s%d" % (col_name(c), r + 1)
            if v is None:
                continue
            if isinstance(v, str):
                cells.append('<c r="%s" t="inlineStr"><is><t xml:space="preserve">%s</t></is></c>' % (ref, escape(v)))
            else:
                cells.append('<c r="%s"><v>%s</v></c>' % (ref, repr(v)))
        rows.append('<row r="%d">%s</row>' % (r + 1, "".join(cells)))
    return ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            "<sheetData>%s</sheetData></worksheet>" % "".join(rows))


XLSX_PARTS = [
    ("[Content_Types].xml",
     '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
     '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
     '<Default Extension="xml" ContentType="application/xml"/>'
     '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
     '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
     "</Types>"),
    ("_rels/.rels",
     '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
     '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
     "</Relationships>"),
    ("xl/workbook.xml",
     '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
     '<sheet name="配件" sheetId="1" r:id="rId1"/></sheets></workbook>'),
    ("xl/_rels/workbook.xml.rels",
     '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
     '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
     "</Relationships>"),
]


def write_xlsx(path):
    stamp = (2024, 5, 1, 0, 0, 0)
    with zipfile.ZipFile(path, "w") as z:
        for name, text in XLSX_PARTS + [("xl/worksheets/sheet1.xml", sheet_xml())]:
            z.writestr(zipfile.ZipInfo(name, stamp), text, compress_type=zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    with open("parts.xls", "wb") as f:
        f.write(xls_bytes())
    write_xlsx("parts.xlsx")
