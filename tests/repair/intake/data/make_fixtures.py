#!/usr/bin/python3
"""Writes items.xls and items.xlsx, the same small repair-items sheet in both formats, for the
repair item import tests. Run it in this folder; the outputs are committed beside it. The
workbook writers are the parts import fixtures' ones, given these rows."""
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


# The parts fixtures import the record generator as "make_fixtures": give them that one.
load("make_fixtures", os.path.join(HERE, "..", "..", "..", "grid", "data", "make_fixtures.py"))
book = load("parts_fixtures", os.path.join(HERE, "..", "..", "..", "masterdata", "data", "make_fixtures.py"))

# None: an empty cell; str: a text cell; int/float: a number cell.
book.ROWS = [
    ["维修代码", "维修名称", "标准工时", "每工时收费", "备注", "工位"],
    ["00001", "更换机油", 1, 40, "常规保养", "A"],
    ["A12", "四轮定位", 2, 80.5, None, "B"],
    ["B7", "刹车检修", "abc", "四十元", "工时和收费不是数字", None],
    ["a12", "重复的代码", 2, 30, None, None],
    [" C9 ", "  清洗节气门  ", 2, 30.25, "x'); delete from RepairBasic;--", None],
    ["X" * 60, "代码太长", 1, 1, None, None],
    ["D1", "收费太大", 1, 1e300, None, None],
    ["E1", "名称" * 60, 1, 1, None, None],
    ["  ", "空代码", 1, 1, None, None],
    ["F1", "空代码后面的数据", 1, 1, None, None],
]

if __name__ == "__main__":
    with open("items.xls", "wb") as f:
        f.write(book.xls_bytes())
    book.write_xlsx("items.xlsx")
