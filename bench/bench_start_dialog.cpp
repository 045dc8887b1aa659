// The bare Qt dialog that bench_start times the program's start against.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("bare"));
    dialog.resize(320, 200);
    return dialog.exec();
}
