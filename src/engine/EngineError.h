// The errors of the embedded engine, already in Oracle's terms: code, full message text and
// the 1-based line and column within the statement (0 when unknown).
#pragma once

#include <QString>

#include <stdexcept>

class TEngineError : public std::runtime_error
{
public:
    TEngineError(int code, const QString& message, int line = 0, int column = 0);

    // Builds "ORA-" + five-digit code + ": " + text.
    static TEngineError Oracle(int code, const QString& text, int line = 0, int column = 0);

    int Code;
    QString Message;
    int Line;
    int Column;
};

// ORA-04030, for a statement whose memory ran out: an allocation that failed, or a value past
// the longest SQLite holds.
TEngineError OutOfMemoryError();

// The file of an embedded database is no database (or is damaged), naming the file.
TEngineError NotADatabaseError(const QString& path);
// A write to a database file opened read-only, naming the file.
TEngineError ReadOnlyError(const QString& path);

// Turns a message that a function raised as "ORA-nnnnn: text" back into code and text.
bool ParseOracleMessage(const QString& message, int& code);

// 1-based line and column of a position in text.
void LineAndColumn(const QString& text, int offset, int& line, int& column);
