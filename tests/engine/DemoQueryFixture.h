// A fixture over the demo schema for tables of queries with their rows as Oracle answers them,
// and of statements with the error code Oracle gives.
#pragma once

#include "EngineFixture.h"

#include "engine/DemoSchema.h"

struct TRowsCase
{
    const char* Sql;
    QStringList Rows;
};

struct TErrorCase
{
    const char* Sql;
    int Code;
};

class TDemoQueryFixture : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        CreateDemoSchema(*Database);
    }

    void ExpectRows(std::initializer_list<TRowsCase> cases)
    {
        for (const TRowsCase& c : cases) {
            try {
                EXPECT_EQ(Rows(c.Sql), c.Rows) << c.Sql;
            } catch (const TEngineError& error) {
                ADD_FAILURE() << c.Sql << ": " << error.what();
            }
        }
    }

    void ExpectErrors(std::initializer_list<TErrorCase> cases)
    {
        for (const TErrorCase& c : cases) {
            int code = 0;
            try {
                Execute(c.Sql);
            } catch (const TEngineError& error) {
                code = error.Code;
            }
            EXPECT_EQ(code, c.Code) << c.Sql;
        }
    }
};
