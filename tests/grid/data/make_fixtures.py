#!/usr/bin/python3
"""Writes the small workbooks the Excel reader tests read: sample.xls (BIFF8 in a compound
file), sample95.xls (the same first sheet in BIFF5, its texts in the GBK code page) and
sample.ods. Run it in this folder; the outputs are committed beside it."""
import struct
import zipfile

# ---------------------------------------------------------------- BIFF8 records

def rec(rtype, data=b""):
    return struct.pack("<HH", rtype, len(data)) + data

def ustr16(s):
    """XLUnicodeString: 16-bit length, flags, UTF-16LE characters."""
    return struct.pack("<HB", len(s), 1) + s.encode("utf-16-le")

def ustr8(s):
    """ShortXLUnicodeString: 8-bit length, flags, UTF-16LE characters."""
    return struct.pack("<BB", len(s), 1) + s.encode("utf-16-le")

def bof(kind):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 0x06))

def xf(fmt, style=False):
    flags = 0xFFF5 if style else 0x0001
    return rec(0x00E0, struct.pack("<HHHBBBBIIH", 0, fmt, flags, 0x20, 0, 0, 0, 0, 0, 0x20C0))

def font():
    return rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 134, 0) + ustr8("宋体"))

XF_GENERAL, XF_DATE14, XF_DATE_CUSTOM, XF_DATETIME22, XF_MONEY = 15, 16, 17, 18, 19

def globals_records(sheet_offsets, names, sst, filler=0):
    out = bof(0x0005)
    out += rec(0x0042, struct.pack("<H", 1200))           # CODEPAGE: UTF-16
    out += rec(0x0022, struct.pack("<H", 0))              # DATEMODE: 1900
    for _ in range(5):
        out += font()
    out += rec(0x041E, struct.pack("<H", 164) + ustr16("yyyy-mm-dd"))
    for _ in range(15):
        out += xf(0, style=True)
    out += xf(0) + xf(14) + xf(164) + xf(22) + xf(2)
    for off, name in zip(sheet_offsets, names):
        out += rec(0x0085, struct.pack("<IBB", off, 0, 0) + ustr8(name))
    body = struct.pack("<II", len(sst), len(sst))
    for s in sst:
        body += ustr16(s)
    out += rec(0x00FC, body)
    if filler:
        out += rec(0x00E1, b"\0" * filler)   # a record readers skip, to reach 4096 bytes
    out += rec(0x000A)
    return out

def dimensions(rows, cols):
    return rec(0x0200, struct.pack("<IIHHH", 0, rows, 0, cols, 0))

def labelsst(r, c, idx, xfi=XF_GENERAL):
    return rec(0x00FD, struct.pack("<HHHI", r, c, xfi, idx))

def number(r, c, v, xfi=XF_GENERAL):
    return rec(0x0203, struct.pack("<HHHd", r, c, xfi, v))

def rk_int(r, c, v, xfi=XF_GENERAL):
    return rec(0x027E, struct.pack("<HHHI", r, c, xfi, ((v << 2) | 2) & 0xFFFFFFFF))

def mulrk(r, c, values, xfi=XF_GENERAL):
    body = struct.pack("<HH", r, c)
    for v in values:
        body += struct.pack("<HI", xfi, ((v << 2) | 2) & 0xFFFFFFFF)
    return rec(0x00BD, body + struct.pack("<H", c + len(values) - 1))

def boolerr(r, c, value, xfi=XF_GENERAL):
    return rec(0x0205, struct.pack("<HHHBB", r, c, xfi, value, 0))

def label(r, c, s, xfi=XF_GENERAL):
    return rec(0x0204, struct.pack("<HHH", r, c, xfi) + ustr16(s))

def ptg_ref(r, c):
    return struct.pack("<BHH", 0x24, r, c | 0xC000)

def formula_num(r, c, cached, rgce, xfi=XF_GENERAL):
    return rec(0x0006, struct.pack("<HHHdHIH", r, c, xfi, cached, 0, 0, len(rgce)) + rgce)

def formula_str(r, c, cached, rgce, xfi=XF_GENERAL):
    value = struct.pack("<BBBBBBH", 0, 0, 0, 0, 0, 0, 0xFFFF)
    out = rec(0x0006, struct.pack("<HHH", r, c, xfi) + value + struct.pack("<HIH", 0, 0, len(rgce)) + rgce)
    return out + rec(0x0207, ustr16(cached))

def sheet1_records():
    sst_titles = ["配件编码", "配件名称", "数量", "单价", "日期", "金额", "手机", "备注"]
    out = bof(0x0010) + dimensions(4, 8)
    for c in range(8):
        out += labelsst(0, c, c)
    # row 2: code text, name, whole quantity, price, date, formula, phone, remark
    out += labelsst(1, 0, 8)                                  # "00012"
    out += labelsst(1, 1, 9)                                  # "刹车片"
    out += rk_int(1, 2, 5)
    out += number(1, 3, 12.5, XF_MONEY)
    out += number(1, 4, 45413.0, XF_DATE14)                   # 2024-05-01
    out += formula_num(1, 5, 62.5, ptg_ref(1, 2) + ptg_ref(1, 3) + b"\x05")   # =C2*D2
    out += number(1, 6, 13812345678.0)
    out += label(1, 7, "前轮")
    # row 3: long whole number, decimal, custom date, date-time, text formula
    out += labelsst(2, 0, 10)                                 # "A-7"
    out += number(2, 1, 1234567890123456.0)
    out += number(2, 2, 0.1 + 0.2)
    out += number(2, 3, -3.75)
    out += number(2, 4, 45658.0, XF_DATE_CUSTOM)              # 2025-01-01
    out += formula_str(2, 5, "合计", ptg_ref(0, 0))
    out += number(2, 6, 45413.5625, XF_DATETIME22)            # 2024-05-01 13:30:00
    # row 4: the key cell empty, values further right (several numbers in one record, a
    # boolean: .xls only)
    out += mulrk(3, 1, [1, 2, 3])
    out += boolerr(3, 6, 1)
    out += label(3, 7, "后面")
    out += rec(0x000A)
    sst = sst_titles + ["00012", "刹车片", "A-7"]
    return out, sst

def sheet2_records():
    return bof(0x0010) + dimensions(1, 1) + label(0, 0, "第二张") + rec(0x000A)

def workbook_stream():
    s1, sst = sheet1_records()
    s2 = sheet2_records()
    names = ["配件", "其他"]
    g = globals_records([0, 0], names, sst)       # offsets patched below
    filler = max(0, 4096 - (len(g) + len(s1) + len(s2)) - 4)
    g = globals_records([0, 0], names, sst, filler)
    off1 = len(g)
    g = globals_records([off1, off1 + len(s1)], names, sst, filler)
    assert len(g) == off1
    return g + s1 + s2


# ---------------------------------------------------------------- BIFF5 (Excel 5.0/95)

def text5(s):
    return s.encode("gbk")

def bof5(kind):
    return rec(0x0809, struct.pack("<HHHH", 0x0500, kind, 0x0DBB, 0x07CC))

def xf5(fmt, style=False):
    flags = 0xFFF5 if style else 0x0001
    return rec(0x00E0, struct.pack("<HHHHII", 0, fmt, flags, 0x20, 0, 0))

def globals5(sheet_offsets, names, filler=0):
    out = bof5(0x0005)
    out += rec(0x0042, struct.pack("<H", 936))            # CODEPAGE: GBK
    out += rec(0x0022, struct.pack("<H", 0))
    out += rec(0x041E, struct.pack("<HB", 164, len(text5("yyyy-mm-dd"))) + text5("yyyy-mm-dd"))
    for _ in range(15):
        out += xf5(0, style=True)
    out += xf5(0) + xf5(14) + xf5(164) + xf5(22) + xf5(2)
    for off, name in zip(sheet_offsets, names):
        out += rec(0x0085, struct.pack("<IBBB", off, 0, 0, len(text5(name))) + text5(name))
    if filler:
        out += rec(0x00E1, b"\0" * filler)
    out += rec(0x000A)
    return out

def label5(r, c, s, xfi=XF_GENERAL):
    return rec(0x0204, struct.pack("<HHHH", r, c, xfi, len(text5(s))) + text5(s))

def formula_str5(r, c, cached, xfi=XF_GENERAL):
    rgce = struct.pack("<BHB", 0x24, 0xC000, 0)            # =A1
    value = struct.pack("<BBBBBBH", 0, 0, 0, 0, 0, 0, 0xFFFF)
    out = rec(0x0006, struct.pack("<HHH", r, c, xfi) + value + struct.pack("<HIH", 0, 0, len(rgce)) + rgce)
    return out + rec(0x0207, struct.pack("<H", len(text5(cached))) + text5(cached))

def sheet1_records5():
    """sheet1_records() in BIFF5: the texts as LABEL records (BIFF5 has no shared strings)."""
    out = bof5(0x0010) + rec(0x0200, struct.pack("<HHHHH", 0, 4, 0, 8, 0))
    for c, t in enumerate(["配件编码", "配件名称", "数量", "单价", "日期", "金额", "手机", "备注"]):
        out += label5(0, c, t)
    out += label5(1, 0, "00012") + label5(1, 1, "刹车片") + rk_int(1, 2, 5) + number(1, 3, 12.5, XF_MONEY)
    out += number(1, 4, 45413.0, XF_DATE14)
    out += formula_num(1, 5, 62.5, struct.pack("<BHB", 0x24, 0xC001, 2) + struct.pack("<BHB", 0x24, 0xC001, 3) + b"\x05")
    out += number(1, 6, 13812345678.0) + label5(1, 7, "前轮")
    out += label5(2, 0, "A-7") + number(2, 1, 1234567890123456.0) + number(2, 2, 0.1 + 0.2) + number(2, 3, -3.75)
    out += number(2, 4, 45658.0, XF_DATE_CUSTOM) + formula_str5(2, 5, "合计") + number(2, 6, 45413.5625, XF_DATETIME22)
    out += mulrk(3, 1, [1, 2, 3]) + boolerr(3, 6, 1) + label5(3, 7, "后面")
    return out + rec(0x000A)

def workbook_stream5():
    s1 = sheet1_records5()
    s2 = bof5(0x0010) + rec(0x0200, struct.pack("<HHHHH", 0, 1, 0, 1, 0)) + label5(0, 0, "第二张") + rec(0x000A)
    names = ["配件", "其他"]
    g = globals5([0, 0], names)
    filler = max(0, 4096 - (len(g) + len(s1) + len(s2)) - 4)
    g = globals5([0, 0], names, filler)
    off1 = len(g)
    g = globals5([off1, off1 + len(s1)], names, filler)
    return g + s1 + s2

# ---------------------------------------------------------------- compound file

ENDOFCHAIN, FREESECT, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF

def dir_entry(name, etype, child, start, size):
    raw = name.encode("utf-16-le") + b"\0\0" if name else b""
    return (raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw), etype, 1)
            + struct.pack("<III", NOSTREAM, NOSTREAM, child) + b"\0" * 16
            + struct.pack("<I", 0) + b"\0" * 16 + struct.pack("<IQ", start, size))

def compound_file(stream, name="Workbook"):
    """One stream (BIFF8: "Workbook", BIFF5: "Book") of at least 4096 bytes, so that it lives in normal sectors
    (the five fonts and fifteen style formats make it that long)."""
    size = len(stream)
    assert size >= 4096
    nsec = (size + 511) // 512
    data = stream.ljust(nsec * 512, b"\0")
    # sector 0: FAT, sector 1: directory, sectors 2..: the stream
    fat = [FATSECT, ENDOFCHAIN] + [2 + i + 1 for i in range(nsec - 1)] + [ENDOFCHAIN]
    fat += [FREESECT] * (128 - len(fat))
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16
              + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, ENDOFCHAIN, 0, ENDOFCHAIN, 0)
              + struct.pack("<I", 0) + struct.pack("<I", FREESECT) * 108)
    directory = (dir_entry("Root Entry", 5, 1, ENDOFCHAIN, 0)
                 + dir_entry(name, 2, NOSTREAM, 2, size)
                 + dir_entry("", 0, NOSTREAM, 0, 0) * 2)
    return header + struct.pack("<128I", *fat) + directory + data

# ---------------------------------------------------------------- ODS

ODS_CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">
<office:body><office:spreadsheet>
<table:table table:name="配件">
<table:table-row>
<table:table-cell office:value-type="string"><text:p>配件编码</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>配件名称</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>数量</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>单价</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>日期</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>金额</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>手机</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="string"><text:p>00012</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>刹车片</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="12.5"><text:p>12.50</text:p></table:table-cell>
<table:table-cell office:value-type="date" office:date-value="2024-05-01"><text:p>2024/5/1</text:p></table:table-cell>
<table:table-cell table:formula="of:=[.C2]*[.D2]" office:value-type="float" office:value="62.5"><text:p>62.5</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="13812345678"><text:p>13812345678</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="string"><text:p>A-7</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="1234567890123456"><text:p>1.23456789012346E+015</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="0.3"><text:p>0.3</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="-3.75"><text:p>-3.75</text:p></table:table-cell>
<table:table-cell office:value-type="date" office:date-value="2025-01-01T00:00:00"><text:p>2025-01-01</text:p></table:table-cell>
<table:table-cell table:formula="of:=[.A1]" office:value-type="string" office:string-value="合计"><text:p>合计</text:p></table:table-cell>
<table:table-cell office:value-type="date" office:date-value="2024-05-01T13:30:00"><text:p>2024-05-01 13:30</text:p></table:table-cell>
</table:table-row>
</table:table>
<table:table table:name="其他">
<table:table-row><table:table-cell office:value-type="string"><text:p>第二张</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document-content>
"""

ODS_MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
"""

def write_ods(path):
    stamp = (2024, 5, 1, 0, 0, 0)   # fixed, so that the file comes out the same each time
    with zipfile.ZipFile(path, "w") as z:
        for name, text, method in (("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED),
                                   ("content.xml", ODS_CONTENT, zipfile.ZIP_DEFLATED),
                                   ("META-INF/manifest.xml", ODS_MANIFEST, zipfile.ZIP_DEFLATED)):
            z.writestr(zipfile.ZipInfo(name, stamp), text, compress_type=method)

if __name__ == "__main__":
    with open("sample.xls", "wb") as f:
        f.write(compound_file(workbook_stream()))
    with open("sample95.xls", "wb") as f:
        f.write(compound_file(workbook_stream5(), "Book"))
    write_ods("sample.ods")
