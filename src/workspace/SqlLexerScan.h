// Splits one line of Oracle SQL, PL/SQL or SQL*Plus text into coloured runs. Block comments,
// strings and quoted names may span lines: the state a line ends in is the next line's start.
#pragma once

#include <QByteArrayView>
#include <QList>

// Values are the lexer's style numbers.
enum class TSqlStyle : int {
    Space = 0,
    Comment,
    DataType,
    DefaultPackage,
    Exception,
    Function,
    Identifier,
    Number,
    Key,
    PLSQL,
    SQLPlus,
    String,
    Symbol,
    Variable,
};
constexpr int SqlStyleCount = int(TSqlStyle::Variable) + 1;

struct TSqlRun
{
    int Start = 0; // byte offsets into the line
    int Length = 0;
    TSqlStyle Style = TSqlStyle::Space;
    bool operator==(const TSqlRun&) const = default;
};

// What is still open at the end of a line: kind in the low byte, and for q'...' quoting the
// closing delimiter in the next byte.
enum TSqlLineState : int {
    SqlInCode = 0,
    SqlInComment = 1,
    SqlInString = 2,
    SqlInQuotedName = 3,
    SqlInQuote = 4,
};

struct TSqlLineScan
{
    QList<TSqlRun> Runs; // adjacent, covering the whole line, neighbours of one style merged
    int EndState = SqlInCode;
};

// The line is UTF-8 with its line break; bytes above 127 count as letters of a name.
TSqlLineScan ScanSqlLine(QByteArrayView line, int startState);
