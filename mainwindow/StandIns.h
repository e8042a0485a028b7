#pragma once
// The program's stand-ins for the parts of Corvane that this version does
// not contain yet (reports, sensor programming, exchange files, sending to
// and installing on a handheld): what a user starts of them answers with a
// message that it is not contained yet; everything else does nothing. The
// handheld transfer's receive view is the real one.
#include <QString>

#include <memory>

namespace mainwindow {

// The message text for the part `what` (e.g. "Die Messgrafik").
QString notYetContainedText(const QString &what);

class StandIns {
public:
    // Installs the stand-ins as the program-wide instances.
    StandIns();
    // Puts the silent defaults back.
    ~StandIns();
    StandIns(const StandIns &) = delete;
    StandIns &operator=(const StandIns &) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace mainwindow
