#pragma once
// The program's stand-ins for the parts of Corvane that this version does
// not contain yet (reports, exchange files, sending to and installing on a
// handheld): what a user starts of them answers with a message that it is
// not contained yet; everything else does nothing. The services that are
// built (the report window, the sensor programming dialog, the handheld
// transfer's receive view) are installed here as well.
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
