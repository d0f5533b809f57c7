// Engine fixture.
#include "EngineFixture.h"

void TEngineFixture::SetUp()
{
    ASSERT_TRUE(Folder.isValid());
    Database = std::make_unique<TEngineDatabase>(Folder.filePath("test.db"), "scott", 200);
}

std::unique_ptr<TEngineCursor> TEngineFixture::Execute(const QString& sql)
{
    return Database->Execute(sql, Binds);
}

QString TEngineFixture::Text(const TEngineValue& value)
{
    switch (value.index()) {
    case 1:
        return QString::number(std::get<double>(value), 'g', 15);
    case 2:
        return QString::number(std::get<qint64>(value));
    case 3:
        return std::get<TEngineDateTime>(value).Date.toString("yyyy-MM-dd") + " "
               + std::get<TEngineDateTime>(value).Time.toString("HH:mm:ss");
    case 4:
        return std::get<QString>(value);
    case 5:
        return QString::fromLatin1(std::get<QByteArray>(value).toHex());
    default:
        return "<null>";
    }
}

QStringList TEngineFixture::Rows(const QString& sql)
{
    auto cursor = Execute(sql);
    QStringList rows;
    for (; !cursor->Eof(); cursor->Next()) {
        QStringList fields;
        for (int i = 0; i < cursor->ColumnCount(); ++i)
            fields << Text(cursor->Value(i));
        rows << fields.join('|');
    }
    return rows;
}

QString TEngineFixture::Value(const QString& sql)
{
    auto cursor = Execute(sql);
    return cursor->Eof() ? "<no rows>" : Text(cursor->Value(0));
}

QStringList TEngineFixture::Output()
{
    QStringList lines;
    QString line;
    while (Database->ReadLine(line))
        lines << line;
    return lines;
}

TEngineError TEngineFixture::ErrorOf(const QString& sql)
{
    try {
        Execute(sql);
    } catch (const TEngineError& error) {
        return error;
    }
    ADD_FAILURE() << "no error from " << sql.toStdString();
    return TEngineError(0, QString());
}

void TEngineFixture::ExpectValues(std::initializer_list<TExpectedValue> cases)
{
    for (const TExpectedValue& c : cases) {
        try {
            EXPECT_EQ(Value(c.Sql).toStdString(), c.Expected) << c.Sql;
        } catch (const TEngineError& error) {
            ADD_FAILURE() << c.Sql << ": " << error.what();
        }
    }
}
