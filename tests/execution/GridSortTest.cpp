// The pieces a grid sort is made of: the keys read from packed rows order cells exactly as
// CompareCellValues does, across every kind of value, and the stepped merge sort gives
// std::stable_sort's order however its steps fall.
#include "execution/CellText.h"
#include "execution/ResultRow.h"
#include "execution/SteppedSort.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

namespace {

int SignOf(int value)
{
    return (value > 0) - (value < 0);
}

TEST(GridSortTest, KeysFromPackedRowsCompareAsTheCellValues)
{
    const TOracleValue values[] = {
        TOracleValue(),
        TOracleValue(qint64(-5)),
        TOracleValue(qint64(3)),
        TOracleValue(qint64(1) << 60),
        TOracleValue(2.5),
        TOracleValue(3.0),
        TOracleValue(-1e300),
        TOracleValue(QDate(1999, 12, 31), QTime(0, 0)),
        TOracleValue(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
        TOracleValue(QDate(2000, 1, 1), QTime(0, 0, 1)),
        TOracleValue(QDate(-4000, 3, 1), QTime(12, 0)),
        TOracleValue(QString()),
        TOracleValue("abc"),
        TOracleValue("abcd"),
        TOracleValue("ab\u00e9"),
        TOracleValue("ab\u00e9\u4e2d"),
        TOracleValue("\u4e2d"),
        TOracleValue("ab\u4e2d"),
        TOracleValue(QByteArray("\x01\x02", 2)),
        TOracleValue(QByteArray("\x01\x02\xff", 3)),
        TOracleValue(QByteArray("\x80", 1)),
    };
    std::vector<ResultRow> rows;
    for (const TOracleValue& value : values)
        rows.emplace_back(1, &value);
    rows.emplace_back(); // an unassigned cell reads as Null
    const auto valueOf = [&](size_t i) { return i < std::size(values) ? values[i] : TOracleValue(); };
    for (size_t a = 0; a < rows.size(); ++a)
        for (size_t b = 0; b < rows.size(); ++b)
            EXPECT_EQ(SignOf(CompareSortKeys(rows[a].SortKey(0), rows[b].SortKey(0))),
                      SignOf(CompareCellValues(valueOf(a), valueOf(b))))
                << valueOf(a).ToString().toStdString() << " vs " << valueOf(b).ToString().toStdString();

    // A number or date column sorts by plain numbers where every key has one, in the same order.
    int converted = 0;
    for (const TSortKey::TRank rank : {TSortKey::Number, TSortKey::Date})
        for (size_t a = 0; a < rows.size(); ++a)
            for (size_t b = 0; b < rows.size(); ++b) {
                quint64 first = 0;
                quint64 second = 0;
                if (!OrderedNumber(rows[a].SortKey(0), rank, first) || !OrderedNumber(rows[b].SortKey(0), rank, second))
                    continue;
                ++converted;
                EXPECT_EQ((first > second) - (first < second), SignOf(CompareCellValues(valueOf(a), valueOf(b))))
                    << valueOf(a).ToString().toStdString() << " vs " << valueOf(b).ToString().toStdString();
            }
    EXPECT_EQ(converted, 7 * 7 + 6 * 6); // five numbers (not 2^60) or four dates, and the two Nulls
    quint64 unused = 0;
    EXPECT_FALSE(OrderedNumber(rows[3].SortKey(0), TSortKey::Number, unused)); // 2^60 is no exact double
    EXPECT_FALSE(OrderedNumber(rows[7].SortKey(0), TSortKey::Number, unused)); // a date among numbers
}

TEST(GridSortTest, SteppedSortGivesTheStableOrderInSeveralSteps)
{
    struct TItem
    {
        int Key;
        int Position;
        bool operator==(const TItem&) const = default;
    };
    const auto less = [](const TItem& a, const TItem& b) { return a.Key < b.Key; };
    for (const int count : {0, 1, 16384, 16385, 100000}) {
        QRandomGenerator random {quint32(count)};
        std::vector<TItem> items;
        for (int i = 0; i < count; ++i)
            items.push_back({int(random.bounded(500)), i});
        std::vector<TItem> expected = items;
        std::stable_sort(expected.begin(), expected.end(), less);
        TSteppedSort<TItem, decltype(less)> sort(items, less);
        int steps = 0;
        double progress = 0;
        while (!sort.Step()) {
            ++steps;
            EXPECT_GE(sort.Progress(), progress);
            progress = sort.Progress();
        }
        EXPECT_EQ(sort.Result(), expected) << count;
        EXPECT_DOUBLE_EQ(sort.Progress(), 1.0);
        if (count == 100000) {
            EXPECT_GT(steps, 10);
        }
    }
}

}
