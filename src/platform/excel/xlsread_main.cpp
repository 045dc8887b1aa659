// drevola-xlsread FILE: reads a workbook's first worksheet and writes it to standard output as
// frames (ReaderProtocol.h). Started by excel::Workbook::open under resource limits, so that a
// hostile or damaged file can cost at most this process.
#include "platform/excel/ReaderRun.h"

#include <QFile>

#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 64;
    return excel::reader::run(QFile::decodeName(argv[1]), STDOUT_FILENO);
}
