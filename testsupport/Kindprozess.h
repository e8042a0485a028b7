#pragma once
// Runs a piece of work in a child process, as another run of the program
// would do it: the child may switch its locale and time zone without the
// test's process noticing, and what it leaves (files) is looked at
// afterwards. The child inherits no open database connection: the caller
// closes dbMain before and the work opens what it needs.
//
//   DB_Schliessen();
//   EXPECT_TRUE(testsupport::imKindprozess([&] {
//       const testsupport::ScopedGebietsschema de("de_DE.UTF-8");
//       return Oeffne_Datenbank() && Schreibe_BereichExport(bereich, pfad, optionen);
//   }));
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testsupport {

// Success when the work returned true in the child and the child ended by
// itself.
inline ::testing::AssertionResult imKindprozess(const std::function<bool()> &arbeit) {
    const pid_t kind = ::fork();
    if (kind < 0)
        return ::testing::AssertionFailure() << "no child process";
    if (kind == 0)
        ::_exit(arbeit() ? 0 : 1);  // no exit handlers: they belong to the test's process
    int status = 0;
    if (::waitpid(kind, &status, 0) != kind)
        return ::testing::AssertionFailure() << "child lost";
    if (!WIFEXITED(status))
        return ::testing::AssertionFailure()
               << "the child died (signal " << WTERMSIG(status) << ")";
    if (WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the work failed in the child";
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
