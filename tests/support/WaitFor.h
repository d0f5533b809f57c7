// Waiting assertions for the GoogleTest suites: the event loop runs until a condition holds, and
// the test fails when the time runs out, saying what it waited for (and, for a comparison, both
// values as they stand at the end).
#pragma once

#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

// Runs the event loop in short waits until `condition` holds or `ms` milliseconds pass. Each
// wait keeps processing events while any are pending, as a running program does; a single pass
// between checks can leave a window's timers unserved while a zero-interval timer keeps firing.
template <typename Condition>
[[nodiscard]] bool HoldsWithin(int ms, Condition condition)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Waits up to `ms` milliseconds for `condition`; more context may be streamed after it.
#define ASSERT_WITHIN(ms, condition)                                                                        \
    ASSERT_TRUE(HoldsWithin(ms, [&] { return bool(condition); }))                                                 \
        << "waited " << (ms) << " ms for: " #condition

// Waits up to `ms` milliseconds until `actual` equals `expected`, then compares them as ASSERT_EQ
// does, so a wait that runs out shows what was seen.
#define ASSERT_EQ_WITHIN(ms, actual, expected)                                                              \
    switch (0)                                                                                              \
    case 0:                                                                                                 \
    default:                                                                                                \
        if (HoldsWithin(ms, [&] { return (actual) == (expected); }))                                             \
            ;                                                                                               \
        else                                                                                                \
            ASSERT_EQ(actual, expected) << "still so after waiting " << (ms) << " ms"
