// Entry of the main program. The main window is not built yet: the program
// reports that and ends.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "Corvane: das Hauptfenster ist noch nicht enthalten.\n";
    return 0;
}
