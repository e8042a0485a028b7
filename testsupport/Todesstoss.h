#pragma once
// Runs a piece of work in a child process that dies on the spot (SIGKILL, no
// clean-up of any kind) when it passes a kill point (platform/KillPoint.h)
// for the `durchgang`-th time, as a program killed in the middle of long
// work: afterwards the test looks at what the work left behind. The child
// inherits no open database connection: the caller closes dbMain before and
// the work opens what it needs.
//
//   DB_Schliessen();
//   EXPECT_TRUE(testsupport::stirbtBei(platform::kill::kRemovalWritten, 1, [] {
//       Oeffne_Datenbank();
//       Loesche_DoppelteSensorwerte();
//   }));
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "platform/KillPoint.h"

namespace testsupport {

inline ::testing::AssertionResult stirbtBei(const char *punkt, int durchgang,
                                            const std::function<void()> &arbeit) {
    const pid_t kind = ::fork();
    if (kind < 0)
        return ::testing::AssertionFailure() << "no child process";
    if (kind == 0) {
        platform::armKillPoint(QString::fromLatin1(punkt), durchgang);
        arbeit();
        // Not killed: the kill point was not passed often enough.
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(kind, &status, 0) != kind)
        return ::testing::AssertionFailure() << "child lost";
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return ::testing::AssertionFailure()
               << "the work ended without passing " << punkt << " " << durchgang << " times";
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
