// The floor of the start-up figure: an empty main window of the console's size, reported the way the
// console reports with PELMORA_BENCH_EXIT_AFTER_SHOW=1 (after its first paint).
#include "report_when_shown.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>

using pelmora::ReportWhenShown;

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    // Started before QApplication, so its construction counts.
    sinceMain.start();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setFixedSize(680, 689);
    const ReportWhenShown report(&window, sinceMain);
    window.show();
    return QApplication::exec();
}
