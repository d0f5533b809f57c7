// Embedded database fixture.
#include "EmbeddedFixture.h"

#include "oracle/EmbeddedDatabases.h"

void TEmbeddedFixture::SetUp()
{
    ASSERT_TRUE(Folder.isValid());
    SetEmbeddedDatabaseFolder(Folder.path());
    SetEmbeddedLockWait(200);
    Session = LogOn();
}

void TEmbeddedFixture::TearDown()
{
    Session.reset();
    SetEmbeddedDatabaseFolder(QString());
}

std::unique_ptr<TOracleSession> TEmbeddedFixture::LogOn(const QString& database)
{
    auto session = std::make_unique<TOracleSession>();
    session->LogOn(QStringLiteral("scott"), QStringLiteral("tiger"), database);
    return session;
}

QString TEmbeddedFixture::Scalar(TOracleSession& session, const QString& sql)
{
    TOracleQuery query(&session);
    query.SetSQL(sql);
    query.Execute();
    return query.Eof() ? QStringLiteral("<no rows>") : query.Field(0).ToString();
}

QStringList TEmbeddedFixture::Rows(TOracleSession& session, const QString& sql)
{
    TOracleQuery query(&session);
    query.SetSQL(sql);
    query.Execute();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
        QStringList fields;
        for (int i = 0; i < query.FieldCount(); ++i)
            fields << query.Field(i).ToString();
        rows << fields.join(u'|');
    }
    return rows;
}

void TEmbeddedFixture::Run(TOracleSession& session, const QString& sql)
{
    TOracleQuery query(&session);
    query.SetSQL(sql);
    query.Execute();
}
