# The widget-file check names every site of a sample widget file, at its line, and nothing else
# of it: comments, captions, quotes inside texts and digit separators are passed over; a
# statement written after escapes, insert or replace, replace into and with recursive are seen,
# and so is a statement's text read out of a value (an error's sql() is not). So are statements
# put together in pieces (joined by + or %, filled in by .arg()), a statement's first word filled
# in by .arg(), a db::RowsQuery made (not one handed in), exec on a database object, the layer's
# calls after using namespace db or through an alias, and prefixed raw literals; a statement grown
# in a text variable by += or .append(), a literal's .append() chain, a QStringList{...}.join()
# and exec on a name held by auto from a call that gives a database (also through another such
# name). Captions that merely hold the word "update" are passed over, grown or joined too, as are a
# dialog's and a menu's exec() and exec on what a call that takes a database gives.
file(WRITE ${LIST} "${SAMPLE}\n")
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${ROOT} ${LIST} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(rc EQUAL 0)
    message(FATAL_ERROR "the check passed a file with SQL:\n${out}")
endif()
string(REGEX MATCHALL "widget_sql_sample[^\n]*" found "${out}")
list(TRANSFORM found REPLACE "^widget_sql_sample\\.cpp\\.txt:" "")
list(TRANSFORM found REPLACE " in a widget file$" "")
set(expected
    "2: QSqlQuery"
    "7: db::scalar"
    "7: statement text \"select count(*) from Stock\""
    "9: statement text \"insert into Often(Form) values('a')\""
    "10: exec on a database (db)"
    "10: statement text \"PRAGMA optimize\""
    "12: statement text \"UPDATE Stock set KC_sl=0\""
    "13: sqlite3_step"
    "16: db::textColumn"
    "16: statement text \"select a\""
    "18: statement text \"Delete  From Stock where 1=0\""
    "19: db::exec"
    "19: statement text \"drop table Often\""
    "20: statement text \"\\n  select P_ID from PartBasic\""
    "21: statement text \"insert or replace into Often(Form) value\""
    "22: statement text \"REPLACE INTO Often(Form) values(1)\""
    "23: statement text \"with recursive n(i) as (select 1) select\""
    "24: QSqlQueryModel"
    "25: db::Statement"
    "27: statement text read (.sql)"
    "27: statement text read (->sql)"
    "29: statement text built in pieces \"update ? set KC_sl=0\""
    "30: statement text built in pieces \"delete from Stock where P_ID=:v0\""
    "31: statement text built in pieces \"delete from ?\""
    "32: statement word \"Insert\" filled in"
    "33: db::RowsQuery built"
    "34: db::RowsQuery built"
    "36: exec on a database (ADOConnection1())"
    "38: statement text \"select 1\""
    "39: statement text \"delete from Often\""
    "44: db::exec (unqualified)"
    "44: db::scalar (unqualified)"
    "45: db::Statement (unqualified)"
    "46: exec on a database (other)"
    "47: db:: through d::scalar"
    "48: statement text built in pieces \"delete from Stock where P_ID=:v0\""
    "49: statement text built in pieces \"update ? set KC_sl=0\""
    "51: statement text built in pieces \"insert into Often(Form) values(1)\""
    "52: statement text built in pieces \"replace into Often(Form) values(2)\""
    "53: statement text built in pieces \"delete from ?\""
    "54: exec on a database (link)"
    "55: exec on a database (again)")
if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n" found "${found}")
    string(REPLACE ";" "\n" expected "${expected}")
    message(FATAL_ERROR "found:\n${found}\nexpected:\n${expected}")
endif()
