#!/usr/bin/env python3
"""Keeps SQL out of widget files.

Reads the list of widget-library sources (one absolute path a line, written at configure time
by the drevola_library function) and fails, naming file:line, on any query object, any call of
the database layer that runs a statement (also unqualified after `using namespace db` or through
an alias of db), a db::RowsQuery built, exec called on a database object, any read of a
statement's text held in a value (a member named sql: a service's query is passed on whole, never
opened), any string literal (prefixed and raw ones too) that holds statement text, and statement
text put together in pieces: literals joined by + or %, with values between them, filled in by
.arg() or added to by .append() chains, a text variable grown by +=, .append() or q = q + ...,
the literals of a QStringList{...}.join(), and a statement's first word filled in by .arg() on
its own. exec on a database counts a name held by auto from a call that gives one. Comments are
passed over.
Usage: widget-sql-check.py SOURCE_ROOT LIST_FILE
"""
import bisect
import os
import re
import sys

# The database layer's calls that run or read a statement, by their unqualified names.
DB_CALLS = (r"exec|execNamed|scalar|execCached|writeCached|scalarCached|execScript|cached"
            r"|textColumn|tableExists|columnExists|columnNames|keepStatistics")
# Code (outside literals and comments) that runs a statement.
CODE = re.compile(
    r"\bQSql(?:Query|QueryModel|TableModel|RelationalTableModel)\b|\bQSqlDatabase::exec\b"
    r"|\bsqlite3_(?:prepare\w*|step|exec)\b|\bdb::Statement\b"
    r"|\bdb::(?:" + DB_CALLS + r")\b")
# A db::RowsQuery made here (a temporary, a variable, braces, a made pointer); a reference to
# one handed in is not.
ROWS_QUERY = r"(?:\s*[({]|\s+\w+\s*[({]|\s+\w+\s*=\s*\{|\s*>\s*\()"
ROWS_QUERY_BUILT = re.compile(r"\bdb::RowsQuery" + ROWS_QUERY)
# Code that reads a statement's text out of a value (q.sql, lookup->sql); an error's sql() is a call.
TEXT_READ = re.compile(r"(?:\.|->)\s*sql\b(?!\s*\()")
# What brings the database layer's names in unqualified, and what names it under another name.
USING_DB = re.compile(r"\busing\s+namespace\s+(?:::)?db\s*;")
USING_NAME = re.compile(r"\busing\s+(?:::)?db::(\w+)\s*;")
DB_ALIAS = re.compile(r"\bnamespace\s+(\w+)\s*=\s*(?:::)?db\s*;")
# Names that hold a database: declared as QSqlDatabase here, or named as one (db, m_db, database,
# conn, ADOConnection1()).
DB_DECLARED = re.compile(r"\bQSqlDatabase\b\s*(?:const\s*)?[&*]?\s*(\w+)\s*[;,)=({]")
DB_NAMED = r"(?:\w*(?:db|Db|DB|[Dd]atabase)|m_conn\w*|conn\w*|\w*[Cc]onnection\d*)"
# A name held by auto from one of these or from a database's name holds a database too.
AUTO_HELD = re.compile(r"\bauto\s*(?:const\s*)?[&*]{0,2}\s*(?P<name>\w+)\s*(?P<how>=|[({])")
DB_GIVER = r"(?:QSqlDatabase::(?:database|addDatabase|cloneDatabase)|(?:db::)?openSqlite)"
# A statement's text: the first words of every kind of statement.
STATEMENT = re.compile(
    r"^(?:\s|\\[ntrvf])*"  # blanks, also written as escapes ("\nselect")
    r"(?:select|insert\s+(?:or\s+\w+\s+)?into|replace\s+into|update\s+(?:or\s+\w+\s+)?\S+\s+set"
    r"|delete\s+from|create|drop|pragma|alter\s+table|vacuum|attach|begin|commit|rollback"
    r"|with\s+(?:recursive\s+)?\w+\s*(?:\([^)]*\))?\s*as)\b", re.IGNORECASE)
# A statement's first word alone, filled in by .arg() (a caption joined by + is not one).
VERB = re.compile(r"^(?:\s|\\[ntrvf])*(?:select|insert|update|delete|replace|create|drop|alter|pragma)"
                  r"(?:\s|\\[ntrvf])*$", re.IGNORECASE)

# A literal's place in the code as the checks below read it: its index between two marks.
MARK_OPEN, MARK_CLOSE = "\x01", "\x02"
TOKEN = re.compile(MARK_OPEN + r"(\d+)" + MARK_CLOSE)
# Calls that only wrap a literal: the literal stands for itself.
WRAPPED = re.compile(
    r"\b(?:QStringLiteral|QLatin1String|QLatin1StringView|QStringView|QString|QByteArrayLiteral|QByteArray"
    r"|QLatin1Literal|QString::fromUtf8|QString::fromLatin1|QString::fromLocal8Bit|std::string|std::string_view)"
    r"\s*\(\s*(" + MARK_OPEN + r"\d+" + MARK_CLOSE + r")\s*\)")
SUFFIXED = re.compile("(" + MARK_OPEN + r"\d+" + MARK_CLOSE + r")_\w+")
# A call that adds its argument's text to the text before it.
APPEND = re.compile(r"\.\s*append\s*\(")
# Text types whose variables a statement can be grown in.
TEXT_TYPE = r"(?:QString|QByteArray|std::string)"
# A text variable set or grown (q = ..., QString q = ..., q += ...), declared (QString q;
# QString q(...)), or grown by .append() (q.append(...), not a literal's chain); a list joined.
GROW_ASSIGN = re.compile(r"(?<![\w.>:])(?P<name>\w+)\s*(?P<op>\+=|(?<![=!<>+\-*/%&|^])=(?!=))")
GROW_DECLARE = re.compile(r"\b" + TEXT_TYPE + r"\s+(?P<name>\w+)\s*(?:;|(?P<open>[({]))")
GROW_APPEND = re.compile(r"(?<![\w.>:)\x02])(?P<name>\w+)\s*(?=\.\s*append\s*\()")
LIST_JOIN = re.compile(r"\bQStringList\s*(\(\s*)?\{")
# A literal's prefix: the encoding (u8, u, U, L) and R for a raw literal.
PREFIX = re.compile(r'(?:u8|u|U|L)?R?"')


def split(text):
    """Reads C++ text into its code with each literal replaced by a mark naming it and each
    comment by its line breaks (so that lines keep their numbers), and the literals' bodies."""
    i, n = 0, len(text)
    code, literals = [], []
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            code.append("\n" * text.count("\n", i, j) or " ")
            i = j
        elif c in 'uULR"' and (c == '"' or not (i and (text[i - 1].isalnum() or text[i - 1] == "_"))) \
                and PREFIX.match(text, i):
            m = PREFIX.match(text, i)
            start = m.end()
            if m.group(0).endswith('R"'):
                d = re.match(r'([^(\s]*)\(', text[start:])
                close = ")" + d.group(1) + '"'
                j = text.find(close, start + d.end())
                j = n if j < 0 else j
                body = text[start + d.end():j]
                j += len(close)
            else:
                j = start
                while j < n and text[j] != '"':
                    j += 2 if text[j] == "\\" else 1
                body = text[start:j]
                j += 1
            code.append("%s%d%s%s" % (MARK_OPEN, len(literals), MARK_CLOSE, "\n" * text.count("\n", i, j)))
            literals.append(body)
            i = j
        elif c == "'":
            # A digit separator stands inside a number; anything else opens a character literal.
            k = i
            while k and (text[k - 1].isalnum() or text[k - 1] == "_"):
                k -= 1
            if k < i and text[k].isdigit():
                code.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            code.append(text[i:j + 1])
            i = j + 1
        else:
            j = i
            while j < n and text[j] not in "/\"'uULR":
                j += 1
            if j == i:
                j = i + 1
            code.append(text[i:j])
            i = j
    return "".join(code), literals


class Lines:
    """Line numbers of places in a text."""

    def __init__(self, text):
        self.breaks = [m.start() for m in re.finditer("\n", text)]

    def at(self, pos):
        return bisect.bisect_left(self.breaks, pos) + 1


def expression_end(expr, pos, operand=False):
    """The end of the expression that starts at pos: the ; , or closing bracket that ends it,
    brackets inside kept whole. With operand, the end of the operand of + or % that starts there:
    also the next operator (+ % ? or a : that is no part of ::)."""
    depth, n = 0, len(expr)
    while pos < n:
        c = expr[pos]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return pos
            depth -= 1
        elif depth == 0 and c in ";,":
            return pos
        elif depth == 0 and operand and (c in "+%?" or (c == ":" and expr[pos:pos + 2] != "::"
                                                        and (pos == 0 or expr[pos - 1] != ":"))):
            return pos
        pos += 1
    return pos


def call_args(expr, pos):
    """The arguments of the call whose "(" is at pos, split at its top-level commas, and the end."""
    depth, start, args, n = 0, pos + 1, [], len(expr)
    i = pos
    while i < n:
        c = expr[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(expr[start:i].strip())
                return args, i + 1
        elif c == "," and depth == 1:
            args.append(expr[start:i].strip())
            start = i + 1
        i += 1
    return args, n


def fill_in(template, values):
    """What QString::arg makes of template: each value in place of the lowest-numbered %n left."""
    for value in values:
        numbers = [int(m) for m in re.findall(r"%(\d{1,2})", template)]
        if not numbers:
            break
        lowest = min(numbers)
        template = re.sub(r"%0*" + str(lowest) + r"(?!\d)", lambda _: value, template)
    return template


def joined(expr, pos, literals):
    """The text put together from the literal marked at pos: literals written one after the other,
    joined by + or % (a value between them read as "?"), and filled in by .arg(). Returns the text
    and the literals it took."""
    m = TOKEN.match(expr, pos)
    taken = [int(m.group(1))]
    text = literals[taken[0]]
    pos = m.end()
    n = len(expr)
    while True:
        while pos < n and expr[pos].isspace():
            pos += 1
        m = TOKEN.match(expr, pos)
        if m:
            taken.append(int(m.group(1)))
            text += literals[taken[-1]]
            pos = m.end()
            continue
        a = APPEND.match(expr, pos)
        if a:
            args, pos = call_args(expr, a.end() - 1)
            for arg in args[:1]:
                t = TOKEN.fullmatch(arg)
                if t:
                    taken.append(int(t.group(1)))
                    text += literals[taken[-1]]
                else:
                    text += "?"
            continue
        a = re.compile(r"\.\s*arg\s*\(").match(expr, pos)
        if a:
            args, pos = call_args(expr, a.end() - 1)
            values = []
            for arg in args:
                t = TOKEN.fullmatch(arg)
                if t:
                    taken.append(int(t.group(1)))
                    values.append(literals[taken[-1]])
                else:
                    values.append("?")
            # arg(value, width, format, precision) fills one place.
            if len(args) > 1 and any(re.fullmatch(r"[-\d.]+|'.*'", arg) for arg in args[1:]):
                values = values[:1]
            text = fill_in(text, values)
            continue
        if pos < n and expr[pos] in "+%" and expr[pos:pos + 2] not in ("++", "+="):
            pos += 1
            while pos < n and expr[pos].isspace():
                pos += 1
            m = TOKEN.match(expr, pos)
            if m:
                continue
            end = expression_end(expr, pos, operand=True)
            if end == pos:
                break
            text += "?"
            pos = end
            continue
        break
    return text, taken


def arg_of(expr, start):
    """True when the literal that starts at start is an argument of .arg()."""
    depth = 0
    for i in range(start - 1, -1, -1):
        c = expr[i]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                return c == "(" and re.search(r"\.\s*arg\s*$", expr[:i]) is not None
            depth -= 1
        elif c == ";" and depth == 0:
            return False
    return False


def operands(expr):
    """expr split at its top-level + and % (not ++ or +=)."""
    depth, start, out, n = 0, 0, [], len(expr)
    i = 0
    while i < n:
        c = expr[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and c in "+%" and expr[i:i + 2] not in ("++", "+=") and expr[i - 1:i + 1] != "++":
            out.append(expr[start:i])
            start = i + 1
        i += 1
    out.append(expr[start:])
    return [o.strip() for o in out]


def appended(expr, pos, literals, grown):
    """The text that a chain of .append() calls from pos adds, the literals it took and its end."""
    text, taken = "", []
    while True:
        a = APPEND.match(expr, pos)
        if not a:
            return text, taken, pos
        args, pos = call_args(expr, a.end() - 1)
        if args:
            t, k = value_text(args[0], literals, grown)
            text += t
            taken += k
        pos = re.compile(r"\s*").match(expr, pos).end()


def list_join(expr, pos, literals, grown):
    """The text that QStringList{...}.join(separator) at pos makes, the literals it took and its
    end, or None. The elements are joined by the separator's text, " " when it is a value."""
    m = LIST_JOIN.match(expr, pos)
    if not m:
        return None
    elements, end = call_args(expr, m.end() - 1)
    if m.group(1):
        close = re.compile(r"\s*\)").match(expr, end)
        if not close:
            return None
        end = close.end()
    j = re.compile(r"\s*\.\s*join\s*\(").match(expr, end)
    if not j:
        return None
    separator, end = call_args(expr, j.end() - 1)
    sep = separator[0] if separator else ""
    t = TOKEN.fullmatch(sep)
    c = re.fullmatch(r"(?:QChar\s*\(\s*)?'(.)'\s*\)?", sep)
    sep = literals[int(t.group(1))] if t else c.group(1) if c else " "
    texts, taken = [], []
    for element in elements:
        if element:
            e, k = value_text(element, literals, grown)
            texts.append(e)
            taken += k
    return sep.join(texts), taken + ([int(t.group(1))] if t else []), end


def value_text(expr, literals, grown):
    """The text of an expression as far as it can be read: literals and the texts of grown
    variables joined by + or %, filled in by .arg(), added to by .append(), lists joined; a value
    is "?". Returns the text and the literals it took."""
    text, taken = "", []
    for operand in operands(expr):
        if TOKEN.match(operand):
            t, k = joined(operand, 0, literals)
        elif LIST_JOIN.match(operand) and list_join(operand, 0, literals, grown):
            t, k, end = list_join(operand, 0, literals, grown)
            more, k2, _ = appended(operand, end, literals, grown)
            t, k = t + more, k + k2
        else:
            v = re.match(r"(\w+)\s*", operand)
            if v and v.group(1) in grown and (v.end() == len(operand) or APPEND.match(operand, v.end())):
                t, k = grown[v.group(1)]
                more, k2, _ = appended(operand, v.end(), literals, grown)
                t, k = t + more, k + k2
            else:
                t, k = "?", []
        text += t
        taken += k
    return text, taken


def grown_findings(expr, literals, places, reported):
    """Statements grown in a text variable by += or .append() (q = "delete "; q += "from Stock"),
    and put together by QStringList{...}.join(): named at their first literal's line."""
    found = []
    grown = {}
    events = []
    for m in GROW_ASSIGN.finditer(expr):
        events.append((m.start(), "assign", m))
    for m in GROW_DECLARE.finditer(expr):
        events.append((m.start(), "declare", m))
    for m in GROW_APPEND.finditer(expr):
        events.append((m.start(), "append", m))
    for m in LIST_JOIN.finditer(expr):
        events.append((m.start(), "join", m))
    done = set()

    def report(text, taken):
        if taken and STATEMENT.match(text) and not reported.intersection(taken):
            found.append((places[taken[0]], "statement text built in pieces \"%s\"" % text.strip()[:40]))
            reported.update(taken)

    for _, kind, m in sorted(events, key=lambda e: e[0]):
        if kind == "join":
            made = list_join(expr, m.start(), literals, grown)
            if made:
                report(made[0], made[1])
            continue
        name = m.group("name")
        if kind == "declare":
            if m.group("open"):
                args, _ = call_args(expr, m.end() - 1)
                grown[name] = value_text(args[0] if args else "", literals, grown)
            else:
                grown[name] = ("", [])
            done.discard(name)
            continue
        if kind == "assign":
            end = expression_end(expr, m.end())
            value = value_text(expr[m.end():end], literals, grown)
            if m.group("op") == "=":
                grown[name] = value
                done.discard(name)
            else:
                before = grown.get(name, ("?", []))
                grown[name] = (before[0] + value[0], before[1] + value[1])
        else:
            before = grown.get(name, ("?", []))
            more, k, _ = appended(expr, m.end("name"), literals, grown)
            grown[name] = (before[0] + more, before[1] + k)
        if name not in done and STATEMENT.match(grown[name][0]):
            done.add(name)
            report(*grown[name])
    return found


def statement_findings(code, literals):
    """Statement text in literals, alone or put together, named at the first literal's line."""
    found = []
    # Where each literal stands in the code, and the code with calls that only wrap a literal
    # read as the literal itself.
    lines = Lines(code)
    places = {int(m.group(1)): m.start() for m in TOKEN.finditer(code)}
    expr = code
    while True:
        unwrapped = SUFFIXED.sub(r"\1", WRAPPED.sub(r"\1", expr))
        if unwrapped == expr:
            break
        expr = unwrapped
    reported = set()
    for m in TOKEN.finditer(expr):
        index = int(m.group(1))
        body = literals[index]
        if STATEMENT.match(body):
            found.append((places[index], "statement text \"%s\"" % body.strip()[:40]))
            reported.add(index)
            continue
        if index in reported:
            continue
        text, taken = joined(expr, m.start(), literals)
        if len(taken) > 1 or text != body:
            if STATEMENT.match(text):
                found.append((places[index], "statement text built in pieces \"%s\"" % text.strip()[:40]))
                reported.update(taken)
                continue
        if VERB.match(body) and arg_of(expr, m.start()):
            found.append((places[index], "statement word \"%s\" filled in" % body.strip()))
            reported.add(index)
    return found + grown_findings(expr, literals, places, reported)


def last_callee(expr):
    """The last name of a chain of names and calls (DM()->ADOConnection1(), QSqlDatabase::database(c),
    m_db) that is the whole of expr, or None when expr is anything else."""
    pos, n, name = 0, len(expr), None
    while True:
        m = re.compile(r"\s*((?:::)?\w+(?:\s*::\s*\w+)*)\s*").match(expr, pos)
        if not m:
            return None
        name, pos = re.sub(r"\s", "", m.group(1)), m.end()
        if pos < n and expr[pos] == "(":
            _, pos = call_args(expr, pos)
            pos = re.compile(r"\s*").match(expr, pos).end()
        if pos == n:
            return name
        link = re.compile(r"(?:\.|->)").match(expr, pos)
        if not link:
            return None
        pos = link.end()


def auto_held(code):
    """Names held by auto from what gives a database: a database's name or a call that gives one
    (QSqlDatabase::database(), db::openSqlite(), DM()->ADOConnection1()), or another such name."""
    held = set()
    while True:
        before = len(held)
        for m in AUTO_HELD.finditer(code):
            if m.group("name") in held:
                continue
            start = m.end()
            end = expression_end(code, start) if m.group("how") == "=" else call_args(code, start - 1)[1] - 1
            name = last_callee(code[start:end])
            if name and (re.fullmatch(DB_GIVER, name) or re.fullmatch(DB_NAMED, name) or name in held):
                held.add(m.group("name"))
        if len(held) == before:
            return held


def code_findings(code):
    found = []

    def add(m, what=None):
        found.append((m.start(), what or re.sub(r"\s", "", m.group(0))))

    for m in CODE.finditer(code):
        add(m)
    for m in ROWS_QUERY_BUILT.finditer(code):
        add(m, "db::RowsQuery built")
    for m in TEXT_READ.finditer(code):
        add(m, "statement text read (%s)" % re.sub(r"\s", "", m.group(0)))
    # The layer's names brought in unqualified, from where they are brought in on.
    calls = r"(?<![\w.:>])(?:%s)\s*\(\s*(?!\))"
    unqualified = []
    for u in USING_DB.finditer(code):
        unqualified.append((u.end(), DB_CALLS, True))
    for u in USING_NAME.finditer(code):
        unqualified.append((u.end(), re.escape(u.group(1)), u.group(1) in ("Statement", "RowsQuery")))
    for after, names, types in unqualified:
        for m in re.compile(calls % names).finditer(code, after):
            found.append((m.start(), "db::%s (unqualified)" % re.match(r"\w+", m.group(0)).group(0)))
        if types:
            for m in re.compile(r"(?<![\w:])Statement\b(?=\s+\w+\s*[({])").finditer(code, after):
                found.append((m.start(), "db::Statement (unqualified)"))
            for m in re.compile(r"(?<![\w:])RowsQuery" + ROWS_QUERY).finditer(code, after):
                found.append((m.start(), "db::RowsQuery built"))
    for a in DB_ALIAS.finditer(code):
        for m in re.compile(r"\b%s::(?:%s|Statement\b|RowsQuery%s)" % (re.escape(a.group(1)), r"(?:" + DB_CALLS + r")\b",
                                                                       ROWS_QUERY)).finditer(code, a.end()):
            found.append((m.start(), "db:: through %s" % re.sub(r"[\s({=]+$", "", m.group(0))))
    # exec on a database: a name declared as one here or named as one, or a call that gives one.
    holders = set(DB_DECLARED.findall(code)) | auto_held(code)
    receiver = r"(?:\b(?:%s)\b|\b%s\b)" % ("|".join(map(re.escape, sorted(holders))) or "(?!)", DB_NAMED)
    on_db = re.compile(r"(%s(?:\s*\([^()]*\))?)\s*(?:\.|->)\s*exec\s*\(\s*(?!\))" % receiver)
    for m in on_db.finditer(code):
        found.append((m.start(), "exec on a database (%s)" % re.sub(r"\s", "", m.group(1))))
    return found


def findings(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    code, literals = split(text)
    lines = Lines(code)
    found = sorted(statement_findings(code, literals) + code_findings(code), key=lambda f: f[0])
    return [(lines.at(place), what) for place, what in found]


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
