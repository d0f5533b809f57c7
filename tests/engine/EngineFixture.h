// An engine connection to a fresh database file, logged on as SCOTT.
#pragma once

#include "engine/EngineDatabase.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// A statement and the first field it must give, worked out by hand.
struct TExpectedValue
{
    const char* Sql;
    const char* Expected;
};

class TEngineFixture : public testing::Test
{
protected:
    void SetUp() override;

    std::unique_ptr<TEngineCursor> Execute(const QString& sql);
    // The rows of sql, fields as text separated by "|"; Null reads "<null>".
    QStringList Rows(const QString& sql);
    // The first field of the first row.
    QString Value(const QString& sql);

    // Checks each case's value; a statement that fails is reported with its error and the rest
    // still run.
    void ExpectValues(std::initializer_list<TExpectedValue> cases);

    // The server output lines written so far.
    QStringList Output();
    // The error a statement raises; a statement that succeeds fails the test.
    TEngineError ErrorOf(const QString& sql);

    static QString Text(const TEngineValue& value);

    QTemporaryDir Folder;
    std::unique_ptr<TEngineDatabase> Database;
    TEngineBinds Binds;
};
