#pragma once
// Installs the program's services as the program-wide instances: the report
// window and report builders, the sensor programming dialog, the exchange
// commands and the handheld transfer. Without them (in tests, say) every
// service keeps its silent default.
#include <memory>

namespace mainwindow {

class StandIns {
public:
    // Installs the services as the program-wide instances.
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
