#!/usr/bin/env python3
"""Keeps SQL out of widget files.

Reads the list of widget-library sources (one absolute path a line, written at configure time
by the drevola_library function) and fails, naming file:line, on any query object, any call of
the database layer that runs a statement, any read of a statement's text held in a value (a
member named sql: a service's query is passed on whole, never opened), and any string literal
that holds statement text. Comments are passed over. Usage: widget-sql-check.py SOURCE_ROOT LIST_FILE
"""
import os
import re
import sys

# Code (outside literals and comments) that runs a statement.
CODE = re.compile(
    r"\bQSql(?:Query|QueryModel|TableModel|RelationalTableModel)\b|\bQSqlDatabase::exec\b"
    r"|\bsqlite3_(?:prepare\w*|step|exec)\b|\bdb::Statement\b"
    r"|\bdb::(?:exec|execNamed|scalar|execCached|writeCached|scalarCached|execScript|cached"
    r"|textColumn|tableExists|columnExists|columnNames|keepStatistics)\b")
# Code that reads a statement's text out of a value (q.sql, lookup->sql); an error's sql() is a call.
TEXT_READ = re.compile(r"(?:\.|->)\s*sql\b(?!\s*\()")
# A literal that starts a statement.
STATEMENT = re.compile(
    r"^(?:\s|\\[ntrvf])*"  # blanks, also written as escapes ("\nselect")
    r"(?:select|insert\s+(?:or\s+\w+\s+)?into|replace\s+into|update\s+(?:or\s+\w+\s+)?\S+\s+set"
    r"|delete\s+from|create|drop|pragma|alter\s+table|vacuum|attach|begin|commit|rollback"
    r"|with\s+(?:recursive\s+)?\w+\s*(?:\([^)]*\))?\s*as)\b", re.IGNORECASE)


def split(text):
    """Yields (line, kind, piece) for the code and the string literals of C++ text, comments left out."""
    i, line, n = 0, 1, len(text)
    code_start, code_line = 0, 1
    out = []

    def flush_code(end):
        if end > code_start:
            out.append((code_line, "code", text[code_start:end]))

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            flush_code(i)
            j = text.find("\n", i)
            i = n if j < 0 else j
            code_start, code_line = i, line
        elif text.startswith("/*", i):
            flush_code(i)
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
            code_start, code_line = i, line
        elif c == '"' or (c == "R" and text.startswith('R"', i) and not (i and (text[i - 1].isalnum() or text[i - 1] == "_"))):
            flush_code(i)
            start_line = line
            if c == "R":
                m = re.match(r'R"([^(\s]*)\(', text[i:])
                close = ")" + m.group(1) + '"'
                j = text.find(close, i + m.end())
                j = n if j < 0 else j
                body = text[i + m.end():j]
                j += len(close)
            else:
                j = i + 1
                while j < n and text[j] != '"':
                    j += 2 if text[j] == "\\" else 1
                body = text[i + 1:j]
                j += 1
            out.append((start_line, "literal", body))
            line += text.count("\n", i, j)
            i = j
            code_start, code_line = i, line
        elif c == "'" and not (i and text[i - 1].isalnum()):  # not a digit separator
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        else:
            if c == "\n":
                line += 1
            i += 1
    flush_code(n)
    return out


def findings(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = []
    for line, kind, piece in split(text):
        if kind == "literal":
            if STATEMENT.match(piece):
                found.append((line, "statement text \"%s\"" % piece.strip()[:40]))
        else:
            for m in CODE.finditer(piece):
                at = line + piece.count("\n", 0, m.start())
                found.append((at, m.group(0)))
            for m in TEXT_READ.finditer(piece):
                at = line + piece.count("\n", 0, m.start())
                found.append((at, "statement text read (%s)" % re.sub(r"\s", "", m.group(0))))
    found.sort(key=lambda f: f[0])
    return found


def main():
    root, listing = sys.argv[1], sys.argv[2]
    with open(listing, encoding="utf-8") as f:
        files = sorted({l.strip() for l in f if l.strip()})
    if not files:
        print("no widget files listed in " + listing)
        return 1
    failures = []
    for path in files:
        if not os.path.exists(path):
            continue
        rel = os.path.relpath(path, root)
        for line, what in findings(path):
            failures.append("%s:%d: %s in a widget file" % (rel, line, what))
    for f in failures:
        print(f)
    print("%d widget files read, %d findings" % (len(files), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
