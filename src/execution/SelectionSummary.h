// The figures the grid shows for its selected cells: how many hold a value, and for the numbers
// among them the sum, average, least and greatest, added up in decimal (40 significant digits, as NUMBER keeps them)
// so that amounts sum to the cent, as the database would sum them.
#pragma once

#include "oracle/OracleValue.h"

#include <QString>

#include <memory>

class TSelectionSummary
{
public:
    TSelectionSummary();
    ~TSelectionSummary();
    TSelectionSummary(TSelectionSummary&&) noexcept;
    TSelectionSummary& operator=(TSelectionSummary&&) noexcept;

    void Add(const TOracleValue& value);
    int Count() const { return Values; }
    int NumberCount() const { return Numbers; }
    // Plain decimal texts ("." as the point); empty without numbers. The average is rounded to
    // 12 places after the point.
    QString Sum() const;
    QString Average() const;
    QString Min() const;
    QString Max() const;
    // "Count: 3  Sum: 6  Avg: 2  Min: 1  Max: 3", the number figures only when there are numbers.
    QString Text() const;

private:
    struct TDecimals;
    std::unique_ptr<TDecimals> Decimals;
    int Values = 0;
    int Numbers = 0;
};
