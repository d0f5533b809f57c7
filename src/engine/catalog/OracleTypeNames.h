// Oracle's view of a column's declared type ("VARCHAR2(10)", "NUMBER(7,2)", "DATE"): the type
// name, the dictionary's length, precision and scale, and the external type code.
#pragma once

#include <QString>

struct TDeclaredType
{
    QString Name;       // upper-case, without the parenthesised part
    int Length = 0;     // DATA_LENGTH
    int Precision = -1; // DATA_PRECISION, -1 for Null
    int Scale = -1;     // DATA_SCALE, -1 for Null
    int Code = 5;       // Oracle external type code
    bool CharacterLength = false; // a text length counted in characters (VARCHAR2(n CHAR), NVARCHAR2)
};

// True for the types whose length is a number of characters or bytes of text.
bool IsTextType(const TDeclaredType& type);

TDeclaredType ParseDeclaredType(const QString& declared);
