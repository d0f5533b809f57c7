// The result row store and the grid's model over it: packed cells, unassigned versus Null,
// change tracking across edits, inserts, appends and deletes, and conversion to column kinds.
#include "execution/GridList.h"
#include "execution/UserDataSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows are filled by AddRow or the ResultRow constructor from TOracleValue arrays and read back as
// TCellValue, and any cell past what a row stores answers unassigned. SaveValue keeps a cell's
// current value before SetValue replaces it, so SavedValue can later answer a reject.
// TUserDataSource reads and writes through the same TGridList, converting edits to its column's
// kind and listing changed cells as flat row and column pairs in ChangedCells. Those pairs move as
// rows are inserted, appended or deleted.
TEST(RowStoreTest, RowsKeepEveryKindOfValueAndLeaveTheRestUnassigned)
{
    // These two characters lie outside Latin-1, so this text takes the wide form.
    const QString wide = QString::fromUtf8("\u65e5\u672c");
    const QDateTime when(QDate(2026, 12, 12), QTime(13, 30, 5, 120));
    // Latin-1 texts are kept a byte a character; a text with one wider character anywhere,
    // even the last, keeps all of them whole.
    const TOracleValue values[] = {TOracleValue(), TOracleValue(2.5), TOracleValue(qint64(-7369)),
                                   TOracleValue(when), TOracleValue("SMITH"), TOracleValue(wide),
                                   TOracleValue(QByteArray("\x01\x02", 2)), TOracleValue(QString(70000, 'x')),
                                   TOracleValue(QString::fromUtf8("M\u00fcller \u00ff")), TOracleValue(QString::fromUtf8("caf\u00e9 \u20ac")),
                                   TOracleValue(QString("")), TOracleValue::FromNumberText("-12345678901234567890.5")};
    constexpr int Count = int(std::size(values));
    TGridList store;
    store.AddRow(Count, values);
    const ResultRow& row = store.Rows[0];
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(row.Value(i), TCellValue(values[i])) << i;
    // Count is 12, so Value(12) is the first cell past the row; an index far beyond it also
    // answers unassigned.
    EXPECT_FALSE(row.Value(Count).IsAssigned());
    EXPECT_FALSE(row.Value(1000).IsAssigned());
}

// Cells past the first few are found through the row's index; the first values of edited cells
// travel behind the cells and must not disturb them.
TEST(RowStoreTest, WideRowsFindEveryCellThroughEditsAndSavedValues)
{
    std::vector<TOracleValue> values;
    // Five kinds repeat every five cells, so each region of the row mixes packed widths; every
    // fifth cell holds a default TOracleValue.
    for (int i = 0; i < ResultRow::MaxCells; ++i) {
        switch (i % 5) {
        case 0: values.emplace_back(qint64(i) * -99991); break;
        case 1: values.emplace_back(QString(i % 37, QChar(0x3b1 + i % 3))); break;
        case 2: values.emplace_back(QDate(2000, 1, 1).addDays(i), QTime(0, 0)); break;
        case 3: values.emplace_back(i / 3.0); break;
        default: values.emplace_back(); break;
        }
    }
    ResultRow row(int(values.size()), values.data());
    // These cells sit at the start of the row, on both sides of 16, and far along it.
    for (int cell : {0, 15, 16, 17, 999, 1000}) {
        // Saving first makes the original value the one SavedValue returns after the edit.
        row.SaveValue(cell);
        row.SetValue(cell, TCellValue(TOracleValue(QString("edited %1").arg(cell))));
    }
    // Cell 16 already holds "edited 16", so this save replaces the kept original, as checked
    // below.
    row.SaveValue(16); // a second save keeps the value the cell has by then
    for (int i = 0; i < ResultRow::MaxCells; ++i) {
        const bool edited = i == 0 || i == 15 || i == 16 || i == 17 || i == 999 || i == 1000;
        EXPECT_EQ(row.Value(i), edited ? TCellValue(TOracleValue(QString("edited %1").arg(i))) : TCellValue(values[size_t(i)])) << i;
        if (edited && i != 16)
            EXPECT_EQ(row.SavedValue(i), TCellValue(values[size_t(i)])) << i;
    }
    EXPECT_EQ(row.SavedValue(16), TCellValue(TOracleValue(QString("edited 16"))));
    // Cell 1 was never saved, so it has no saved value although its current value is assigned.
    EXPECT_FALSE(row.SavedValue(1).IsAssigned());

    // A default row stores no cells; writing cell 3 makes it store four, leaving cells 0 to 2
    // unassigned, and the saved value of 3 stays unassigned because nothing was there when it was
    // saved.
    ResultRow empty;
    empty.SaveValue(3);
    empty.SetValue(3, TCellValue(TOracleValue(qint64(5))));
    EXPECT_EQ(empty.StoredCells(), 4);
    EXPECT_FALSE(empty.SavedValue(3).IsAssigned());
    EXPECT_FALSE(empty.Value(2).IsAssigned());
    EXPECT_EQ(empty.Value(3), TCellValue(TOracleValue(qint64(5))));
}

TEST(RowStoreTest, EditedCellKeepsItsFirstValueForReject)
{
    const TOracleValue values[] = {TOracleValue("a"), TOracleValue(1.0)};
    TGridList store;
    store.AddRow(2, values);
    TUserDataSource source(&store);
    source.AddColumn("NAME", TColumnType::String);
    source.AddColumn("AMOUNT", TColumnType::Double);
    // The text is converted to the Double column; the second edit replaces 2.5 with 3.0, yet only
    // the first edit saved the original 1.0.
    source.SetCellValue(0, 1, TOracleValue("2.5"));
    source.SetCellValue(0, 1, TOracleValue("3"));
    EXPECT_EQ(source.GetCellValue(0, 1), TOracleValue(3.0));
    EXPECT_EQ(store.Rows[0].SavedValue(1), TCellValue(TOracleValue(1.0)));
    // One pair, row 0 and column 1, despite two edits of that cell.
    EXPECT_EQ(source.ChangedCells, QList<int>({0, 1}));
    EXPECT_EQ(source.GetCellValue(0, 0), TOracleValue("a"));
}

TEST(RowStoreTest, ConversionFailureKeepsTheCellAndItsChangeEntry)
{
    const TOracleValue values[] = {TOracleValue(1.0), TOracleValue(QDateTime(QDate(2020, 1, 2), QTime()))};
    TGridList store;
    store.AddRow(2, values);
    TUserDataSource source(&store);
    source.AddColumn("AMOUNT", TColumnType::Double);
    source.AddColumn("HIRED", TColumnType::Date);
    // "abc" cannot become a Double, so the throw leaves the cell at 1.0 while it stays marked as
    // changed.
    EXPECT_THROW(source.SetCellValue(0, 0, TOracleValue("abc")), TCellConversionError);
    EXPECT_EQ(source.GetCellValue(0, 0), TOracleValue(1.0));
    EXPECT_TRUE(source.IsCellChanged(0, 0));
    // An empty value becomes Null in the Date column instead of failing conversion.
    source.SetCellValue(0, 1, TOracleValue());
    EXPECT_EQ(store.Rows[0].Value(1), TCellValue(TOracleValue()));
    // Through the Qt model the same conversion failure comes back as false rather than an
    // exception.
    EXPECT_FALSE(source.setData(source.index(0, 0), QString("x")));
}

TEST(RowStoreTest, InsertAppendAndDeleteMoveTheChangeList)
{
    TGridList store;
    TUserDataSource source(&store);
    source.AddColumn("A", TColumnType::String);
    // Inserting into an empty store adds one row whose cell reads Null and is listed at row 0,
    // column 0.
    source.InsertRow(0);
    EXPECT_EQ(store.Rows.size(), 1u);
    EXPECT_EQ(source.ChangedCells, QList<int>({0, 0}));
    EXPECT_TRUE(source.GetCellValue(0, 0).IsNull());

    for (int i = 0; i < 4; ++i) {
        const TOracleValue value(QString::number(i));
        store.AddRow(1, &value);
    }
    // Cleared so that only the two edits below count, as pairs (2,0) and (4,0).
    source.ChangedCells.clear();
    source.SetCellValue(2, 0, TOracleValue("two"));
    source.SetCellValue(4, 0, TOracleValue("four"));
    // Row 2's pair goes and (4,0) moves up to (3,0), where the value "four" now reads.
    source.DeleteRow(2);
    EXPECT_EQ(source.ChangedCells, QList<int>({3, 0}));
    EXPECT_EQ(source.GetCellValue(3, 0), TOracleValue("four"));

    // AppendRow reports row 0: the earlier pair moves from row 3 to 4, the pair (0,0) is added,
    // the count reaches five, and store row 0 holds no assigned cell.
    EXPECT_EQ(source.AppendRow(), 0);
    EXPECT_EQ(source.ChangedCells, QList<int>({4, 0, 0, 0}));
    EXPECT_EQ(source.rowCount(), 5);
    EXPECT_FALSE(store.Rows[0].Value(0).IsAssigned());
}

TEST(RowStoreTest, ModelShowsCaptionsValuesAndEditsOnlyForUpdate)
{
    const TOracleValue values[] = {TOracleValue(qint64(10)), TOracleValue("AAAB")};
    TGridList store;
    store.AddRow(2, values);
    TUserDataSource source(&store);
    source.AddColumn("DEPTNO", TColumnType::String);
    source.AddColumn("ROWID", TColumnType::String);
    EXPECT_EQ(source.headerData(0, Qt::Horizontal).toString(), "DEPTNO");
    EXPECT_EQ(source.data(source.index(0, 0)).toLongLong(), 10);
    // Cells stay read-only until SetEditable(true).
    EXPECT_FALSE(source.flags(source.index(0, 0)) & Qt::ItemIsEditable);
    source.SetEditable(true);
    EXPECT_TRUE(source.flags(source.index(0, 0)) & Qt::ItemIsEditable);
    // The ROWID column stays read-only even in an editable model.
    EXPECT_FALSE(source.flags(source.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(source.setData(source.index(0, 0), 20));
    // The integer 20 passed to setData is kept as the text "20", the column being String.
    EXPECT_EQ(source.GetCellValue(0, 0), TOracleValue("20"));
}

}
