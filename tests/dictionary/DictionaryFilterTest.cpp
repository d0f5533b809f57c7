// The pop-up's pure rules: the schema named before a dot, the entries offered for a word, and
// the packed lists the loader fills in batches.
#include "dictionary/DictionaryFilter.h"
#include "dictionary/DictionaryLists.h"

#include <gtest/gtest.h>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

TEST(DictionaryFilterTest, SchemaPrefixIsTheIdentifierBeforeTheLastDot)
{
    const struct { const char* Before; bool AfterSpace; const char* Prefix; } cases[] = {
        {"scott.", false, "scott"},
        {"scott.em", false, "scott"},
        {"select * from scott.em", false, "scott"},
        {"a.b.c", false, "b"},
        {"x := a.b.", false, "b"},
        {"from t$1_x.e", false, "t$1_x"},
        // no dot, or nothing in front of it
        {"scott", false, ""},
        {"select em", false, ""},
        {".em", false, ""},
        {"", false, ""},
        {"from  .e", false, ""},
        // the caret after a blank or an operator has no word to complete
        {"scott. ", false, ""},
        {"scott.e+", false, ""},
        // after the space bar the word at the caret is not scanned
        {"scott.em", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(DictionarySchemaPrefix(QString(c.Before), c.AfterSpace)), c.Prefix) << c.Before;
}

TDictionaryLists Sample()
{
    TDictionaryLists lists;
    lists.Append(u"BONUS", "TABLE", "SCOTT");
    lists.Append(u"DEPT", "TABLE", "SCOTT");
    lists.Append(u"DEPT_STAFF", "VIEW", "SCOTT");
    lists.Append(u"DBMS_OUTPUT", "PACKAGE", "SYS");
    lists.Append(u"EMP", "TABLE", "SCOTT");
    lists.Append(u"Emp_Audit", "TABLE", "HR");
    lists.Append(u"STAFF", "SYNONYM", "PUBLIC");
    return lists;
}

QStringList Names(const TDictionaryLists& lists, const std::vector<int>& rows)
{
    QStringList names;
    for (int row : rows)
        names << lists.Name(row).toString();
    return names;
}

TEST(DictionaryFilterTest, WordAndOwnerChooseTheOfferedNames)
{
    const TDictionaryLists lists = Sample();
    const struct { const char* Prefix; const char* Word; const char* Names; } cases[] = {
        // every object for an empty word (Ctrl+Space on an empty line)
        {"", "", "BONUS,DEPT,DEPT_STAFF,DBMS_OUTPUT,EMP,Emp_Audit,STAFF"},
        // case does not matter, list order is kept
        {"", "dep", "DEPT,DEPT_STAFF"},
        {"", "EMP_", "Emp_Audit"},
        // a complete name is not offered again, a longer one is
        {"", "dept", "DEPT_STAFF"},
        {"", "emp", "Emp_Audit"},
        // the owner prefix restricts, ignoring case, and alone is enough
        {"scott", "", "BONUS,DEPT,DEPT_STAFF,EMP"},
        {"scott", "e", "EMP"},
        {"hr", "e", "Emp_Audit"},
        {"nobody", "", ""},
        {"", "xyz", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(Names(lists, FilterDictionary(lists, c.Prefix, c.Word)).join(',')), c.Names)
            << c.Prefix << "." << c.Word;
}

TEST(DictionaryFilterTest, BatchesAppendedKeepEachEntrysNameTypeAndOwner)
{
    TDictionaryLists lists;
    lists.Append(u"A1", "TABLE", "SCOTT");
    TDictionaryLists batch;
    // the batch numbers its types and owners its own way
    batch.Append(u"B1", "VIEW", "HR");
    batch.Append(u"B2", "TABLE", "SCOTT");
    batch.Append(u"", "SEQUENCE", "HR");
    lists.Append(batch);
    lists.Append(TDictionaryLists());
    lists.Squeeze();
    ASSERT_EQ(lists.Count(), 4);
    QStringList entries;
    for (int i = 0; i < lists.Count(); ++i)
        entries << lists.Name(i).toString() + " " + lists.Type(i) + " " + lists.Owner(i);
    EXPECT_EQ(S(entries.join(", ")), "A1 TABLE SCOTT, B1 VIEW HR, B2 TABLE SCOTT,  SEQUENCE HR");
    EXPECT_EQ(S(lists.DistinctOwners().join(",")), "SCOTT,HR");
}

}
