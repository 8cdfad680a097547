#pragma once

#include <QtGlobal>
#include <gtest/gtest.h>

// The desktop tests run on the X display of the throw-away session (scripts/test-session.sh);
// without one they skip.

inline bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

// Skips the running test when there is no X display. In SetUp, or at the top of a test body.
#define MV_REQUIRE_DISPLAY()                                                                                 \
    do {                                                                                                     \
        if (!haveDisplay())                                                                                  \
            GTEST_SKIP() << "needs an X display (run inside scripts/test-session.sh)";                       \
    } while (false)
