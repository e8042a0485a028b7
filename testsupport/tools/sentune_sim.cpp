// sentune-sim: a simulated sensor on the service cable for manual runs of
// Sentune. It opens a pseudo-terminal, prints the device that Sentune must
// use as its COM port and logs every command the tool sends.
//
//   sentune-sim [--port N] [--serial 003512] [--cpu "CPU V2.3"] [--ram 01.11.07]
//
// With --port N the device is stored as Sentune's "Ports"/"COM<N>" and
// "Ports"/"Com" becomes N, so a plain `sentune` started afterwards talks to
// the simulator. Ends with Ctrl-C.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <csignal>

#include "platform/UserSettings.h"
#include "testsupport/SimCableSensor.h"

namespace {

// The type a signal handler may portably write; volatile makes the poll timer read it afresh on
// every tick.
volatile std::sig_atomic_t g_quit = 0;

// Only sets the flag, because Qt's functions, quit included, must not be called from a signal
// handler.
void quitOnSignal(int) {
    g_quit = 1;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sentune-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated sensor on a pseudo-terminal for Sentune."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Store the device as Sentune's COM port <n>."),
                                  QStringLiteral("n"));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Serial number (six characters)."),
                                    QStringLiteral("serial"), QStringLiteral("003512"));
    const QCommandLineOption cpu(QStringLiteral("cpu"),
                                 QStringLiteral("CPU version (eight characters)."),
                                 QStringLiteral("text"), QStringLiteral("CPU V2.3"));
    const QCommandLineOption ram(QStringLiteral("ram"),
                                 QStringLiteral("RAM version, the program date dd.mm.yy."),
                                 QStringLiteral("date"), QStringLiteral("01.11.07"));
    parser.addOptions({port, serial, cpu, ram});
    // Handles --help and unknown options itself and ends the process then, so the code below sees
    // only accepted options.
    parser.process(app);

    testsupport::SimCableSensor sim;
    if (sim.slavePath().isEmpty()) {
        QTextStream(stderr) << "sentune-sim: no pseudo-terminal available\n";
        return 1;
    }
    // Pads with spaces or cuts to the fixed width: "3512" becomes "3512" and two spaces, "0035129"
    // becomes "003512". The versions below get eight characters the same way.
    sim.setSerial(parser.value(serial).toLatin1().leftJustified(6, ' ', true));
    sim.setCpuVersion(parser.value(cpu).toLatin1().leftJustified(8, ' ', true));
    sim.setRamVersion(parser.value(ram).toLatin1().leftJustified(8, ' ', true));

    QTextStream out(stdout);
    out << "sentune-sim: sensor on " << sim.slavePath() << "\n";
    if (parser.isSet(port)) {
        // Text that is no number gives 0 and so fails the range check too.
        const int n = parser.value(port).toInt();
        if (n < 1 || n > 10) {
            QTextStream(stderr) << "sentune-sim: --port takes 1 to 10\n";
            return 1;
        }
        const QString app = QStringLiteral("Sentune");
        // The settings are written before the simulator starts serving and remain after it ends.
        platform::SaveSetting(app, QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n),
                              sim.slavePath());
        platform::SaveSetting(app, QStringLiteral("Ports"), QStringLiteral("Com"),
                              QString::number(n));
        out << "sentune-sim: Sentune's COM" << n << " is now " << sim.slavePath() << "\n";
    } else {
        out << "sentune-sim: set Sentune's \"Ports\"/\"COM1\" to this device, or start with "
               "--port 1\n";
    }
    // Shows the device at once even when the output goes to a pipe, as the event loop may run long
    // before more is printed.
    out.flush();

    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);

    // Index of the first log entry not yet printed. It is kept across ticks, so each entry appears
    // once; this relies on the log only growing.
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        // A signal takes effect at the next tick, within about 100 ms. The rest of this tick still
        // runs, so commands logged until then are printed before the loop ends.
        if (g_quit)
            QCoreApplication::quit();
        const auto log = sim.log();
        for (; shown < log.size(); ++shown) {
            const auto &e = log.at(shown);
            // Microseconds become milliseconds with one decimal: 12345 prints as 12.3. Control
            // bytes appear percent-encoded, CR as %0D, while spaces and colons stay readable. A
            // command the sensor did not find valid is marked (?).
            out << QString::number(e.us / 1000.0, 'f', 1) << " ms  "
                << QString::fromLatin1(e.command.toPercentEncoding(" :."))
                << (e.valid ? "" : "  (?)") << "\n";
        }
        out.flush();
    });
    poll.start(100);
    return app.exec();
}
