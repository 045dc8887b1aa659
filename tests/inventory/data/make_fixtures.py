#!/usr/bin/python3
"""Writes counts.xls and counts.xlsx (the same counted sheet in both formats) and
counts_empty_first.xlsx (an empty code in row 2) for the stocktake import tests. Run it in this
folder; the outputs are committed beside it. The workbook writers are the parts import fixtures'
ones, given these rows."""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    sys.modules[name] = module
    spec.loader.exec_module(module)
    return module


load("make_fixtures", os.path.join(HERE, "..", "..", "grid", "data", "make_fixtures.py"))
book = load("parts_fixtures", os.path.join(HERE, "..", "..", "masterdata", "data", "make_fixtures.py"))

# None: an empty cell; str: a text cell; int/float: a number cell.
COUNTS = [
    ["配件名称", "配件编码", "盘点数量"],
    ["刹车片", "P1", 3],
    ["机油滤清器", " P2 ", 2.5],
    ["火花塞", "P3", "三个"],
    ["没有库存", "P9", 4],
    ["雨刮", "P4", None],
    ["负数", "P1", -1],
    ["空编码", "  ", 5],
    ["空编码后面", "P2", 9],
]
EMPTY_FIRST = [
    ["配件编码", "盘点数量"],
    [None, 3],
    ["P1", 2],
]

if __name__ == "__main__":
    book.ROWS = COUNTS
    with open("counts.xls", "wb") as f:
        f.write(book.xls_bytes())
    book.write_xlsx("counts.xlsx")
    book.ROWS = EMPTY_FIRST
    book.write_xlsx("counts_empty_first.xlsx")
