// Sessions on embedded databases in a temporary folder, logged on as SCOTT.
#pragma once

#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"

#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class TEmbeddedFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new session logged on to database as SCOTT.
    std::unique_ptr<TOracleSession> LogOn(const QString& database = QStringLiteral("embedded:demo"));
    // Executes sql on session and returns the first field of the first row as text.
    static QString Scalar(TOracleSession& session, const QString& sql);
    // Executes sql on session; the rows, each field as text, fields separated by "|".
    static QStringList Rows(TOracleSession& session, const QString& sql);
    static void Run(TOracleSession& session, const QString& sql);

    QTemporaryDir Folder;
    std::unique_ptr<TOracleSession> Session;
};

// The code of the TOracleError that call throws; 0 when it throws none.
template <class TCall>
int ErrorCodeOf(TCall&& call)
{
    try {
        call();
    } catch (const TOracleError& error) {
        return error.ErrorCode();
    }
    return 0;
}
