#include "widgets/ScreenFit.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ScreenFitTest, SavedRectanglesAreFittedIntoTheScreenArea)
{
    const QRect area(0, 30, 1920, 1050);
    const struct
    {
        int Left, Top, Width, Height;
        QRect Expected;
    } cases[] = {
        {100, 200, 800, 600, {100, 200, 800, 600}}, // fits: kept as saved
        {0, 0, INT_MAX, INT_MAX, area},
        {INT_MAX, INT_MAX, 600, 400, {1320, 680, 600, 400}},
        {INT_MIN, INT_MIN, 600, 400, {0, 30, 600, 400}},
        {1800, 1000, 600, 400, {1320, 680, 600, 400}}, // half off the edge: moved back in
        {-50, 10, 5000, 300, {0, 30, 1920, 300}},
        {10, 40, 0, -7, {10, 40, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitIntoArea(c.Left, c.Top, c.Width, c.Height, area), c.Expected)
            << c.Left << "," << c.Top << " " << c.Width << "x" << c.Height;

    const QRect secondScreen(1920, -200, 1280, 1024);
    EXPECT_EQ(FitIntoArea(0, 0, 600, 400, secondScreen), QRect(1920, 0, 600, 400));
}
