// The exception every failing call of the access layer throws: Oracle's error code, the full
// message ("ORA-00942: table or view does not exist") and where in the statement it arose.
#pragma once

#include <QString>

#include <stdexcept>

class TOracleError : public std::runtime_error
{
public:
    // line and column are 1-based positions within the statement text; 0 when unknown.
    TOracleError(int code, const QString& message, int line = 0, int column = 0);

    int ErrorCode() const { return Code; }
    const QString& Message() const { return Text; }
    int Line() const { return ErrorLine; }
    int Column() const { return ErrorColumn; }

    // The codes the program itself reacts to.
    static constexpr int UserCancel = 1013;
    static constexpr int EndOfCommunication = 3113;
    static constexpr int NotConnected = 3114;

    // "ORA-" plus the code with five digits, ": " and text.
    static TOracleError Make(int code, const QString& text);

private:
    int Code;
    QString Text;
    int ErrorLine;
    int ErrorColumn;
};
