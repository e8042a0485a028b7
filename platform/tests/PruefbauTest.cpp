// The sanitizer build checks the code the tests compile as well: an inline
// function of a production header that a test source also includes may be
// the copy the linker keeps, so an unchecked test object would leave that
// function without its checks.

#include <gtest/gtest.h>

#include <climits>

#if defined(CORVANE_SANITIZE_BUILD)

namespace {

// Defined here as a header would define it: inline, one copy kept.
inline int naechsteZahl(int n) {
    return n + 1;
}

} // namespace

TEST(Pruefbau, InlineCodeInATestSourceIsChecked) {
    volatile int hoechste = INT_MAX;
    EXPECT_DEATH(
        {
            volatile int summe = naechsteZahl(hoechste);
            (void)summe;
        },
        "signed integer overflow");
}

#endif
