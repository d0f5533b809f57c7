// Oracle's external type codes as the access layer reports them for fields and variables.
#pragma once

enum TOracleType : int {
    otInteger = 3,   // NUMBER with scale 0 and precision up to 9
    otFloat = 4,     // every other NUMBER and FLOAT
    otString = 5,    // VARCHAR2, CHAR, ROWID
    otLong = 8,
    otDate = 12,
    otRaw = 23,
    otLongRaw = 24,
    otClob = 112,
    otBlob = 113,
    otTimestamp = 187,
    otCursor = 116, // a REF CURSOR, bound and fetched as the client library's result set type
};
