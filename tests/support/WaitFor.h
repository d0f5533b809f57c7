// Waiting assertions for the GoogleTest suites: the event loop runs until a condition holds, and
// the test fails when the time runs out, saying what it waited for (and, for a comparison, both
// values as they stand at the end).
#pragma once

#include <QTest>

#include <gtest/gtest.h>

// Waits up to `ms` milliseconds for `condition`; more context may be streamed after it.
#define ASSERT_WITHIN(ms, condition)                                                                        \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, ms))                                        \
        << "waited " << (ms) << " ms for: " #condition

// Waits up to `ms` milliseconds until `actual` equals `expected`, then compares them as ASSERT_EQ
// does, so a wait that runs out shows what was seen.
#define ASSERT_EQ_WITHIN(ms, actual, expected)                                                              \
    switch (0)                                                                                              \
    case 0:                                                                                                 \
    default:                                                                                                \
        if (QTest::qWaitFor([&] { return (actual) == (expected); }, ms))                                    \
            ;                                                                                               \
        else                                                                                                \
            ASSERT_EQ(actual, expected) << "still so after waiting " << (ms) << " ms"
