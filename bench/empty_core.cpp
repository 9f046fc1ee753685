// The floor of any Qt program's launch: QtCore alone, an application object, nothing else.
#include <QCoreApplication>

int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    return 0;
}
