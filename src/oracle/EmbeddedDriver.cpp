// The embedded driver: engine calls with the engine's errors turned into the layer's.
#include "oracle/EmbeddedDriver.h"

#include "engine/DemoSchema.h"
#include "engine/EngineDatabase.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/plsql/RefCursors.h"
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleError.h"
#include "oracle/OracleTypes.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>

namespace {

const QLatin1StringView EmbeddedPrefix("embedded:");

TOracleError LayerError(const TEngineError& error)
{
    return TOracleError(error.Code, error.Message, error.Line, error.Column);
}

template <class TCall>
auto Translated(TCall&& call)
{
    try {
        return call();
    } catch (const TEngineError& error) {
        throw LayerError(error);
    }
}

TOracleValue LayerValue(TEngineValue&& value)
{
    switch (value.index()) {
    case 1:
        return std::get<double>(value);
    case 2:
        return std::get<qint64>(value);
    case 3: {
        const TEngineDateTime& date = std::get<TEngineDateTime>(value);
        return TOracleValue(date.Date, date.Time);
    }
    case 4:
        return std::move(std::get<QString>(value));
    case 5:
        return std::get<QByteArray>(value);
    default:
        return {};
    }
}

// A field of a NUMBER column whose value neither a double nor a 64-bit integer holds comes
// from the engine as its stored bytes: the exact number.
TOracleValue NumberFieldValue(TEngineValue&& value)
{
    if (const QByteArray* bytes = std::get_if<QByteArray>(&value))
        if (const std::optional<TExactDecimal> stored = StoredDecimal(bytes->constData(), int(bytes->size())))
            return TOracleValue::FromNumberText(QString::fromStdString(stored->ToText()));
    return LayerValue(std::move(value));
}

TEngineValue EngineValue(const TOracleValue& value)
{
    switch (value.Kind()) {
    case TOracleValue::Float:
        return value.ToDouble();
    case TOracleValue::Integer:
        return value.ToInt64();
    case TOracleValue::DateTime:
        return TEngineDateTime{value.DatePart(), value.TimePart()};
    case TOracleValue::Text:
    case TOracleValue::Decimal:
        return value.ToString();
    case TOracleValue::Binary:
        return value.ToBytes();
    default:
        return {};
    }
}

class TEmbeddedCursor : public TOracleCursor
{
public:
    explicit TEmbeddedCursor(std::unique_ptr<TEngineCursor> cursor)
        : Cursor(std::move(cursor))
    {
        for (int i = 0; i < Cursor->ColumnCount(); ++i) {
            const TEngineColumn& c = Cursor->Column(i);
            // A column of cursor values (a function returning SYS_REFCURSOR) shows in its first row.
            const bool cursors = !Cursor->Eof() && IsRefCursor(Cursor->Value(i));
            Fields.append({c.Name, cursors ? int(otCursor) : c.Type, c.Precision, c.Scale, c.Size});
        }
    }

    int FieldCount() const override { return int(Fields.size()); }
    const TOracleFieldInfo& Field(int index) const override { return Fields[index]; }
    bool Eof() const override { return Cursor->Eof(); }
    void Next() override { Translated([&] { Cursor->Next(); }); }
    TOracleValue Value(int index) const override
    {
        const int type = Fields[index].Type;
        return type == otInteger || type == otFloat ? NumberFieldValue(Cursor->Value(index)) : LayerValue(Cursor->Value(index));
    }
    qint64 RowsProcessed() const override { return Cursor->RowsProcessed(); }
    QString RowId() const override { return Cursor->RowId(); }

private:
    std::unique_ptr<TEngineCursor> Cursor;
    QList<TOracleFieldInfo> Fields;
};

class TEmbeddedConnection : public TOracleConnection
{
public:
    TEmbeddedConnection(const QString& path, const QString& user)
        : Database(path, user, EmbeddedLockWait())
    {
    }

    std::unique_ptr<TOracleCursor> Execute(const QString& sql, TOracleVariables& variables) override
    {
        TEngineBinds binds;
        // The rooms of sized variables hold for this call only, however it ends.
        QHash<QString, TBindRoom>& rooms = Database.PlsqlSession().BindRooms;
        const auto forget = qScopeGuard([&] { rooms.clear(); });
        for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
            binds.insert(it.key(), EngineValue(it->Value));
            if (it->Size > 0)
                rooms.insert(it.key(), {it->Size, it->SizeInCharacters});
        }
        auto cursor = Translated([&] { return Database.Execute(sql, binds); });
        // Not even begun on a statement without variables: begin() would allocate the table.
        if (!variables.isEmpty())
            for (auto it = variables.begin(); it != variables.end(); ++it) {
                // A long number a block assigned comes back as its stored bytes, as a field does.
                const bool binary = it->Type == otRaw || it->Type == otLongRaw || it->Type == otBlob;
                it->Value = binary ? LayerValue(std::move(binds[it.key()])) : NumberFieldValue(std::move(binds[it.key()]));
            }
        // A REF CURSOR a block left in a bind variable nobody declared comes back as a variable
        // of its own type, so the caller can show its rows.
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            if (!variables.contains(it.key()) && IsRefCursor(it.value()))
                variables.insert(it.key(), {otCursor, LayerValue(TEngineValue(it.value()))});
        return std::make_unique<TEmbeddedCursor>(std::move(cursor));
    }

    void Commit() override { Translated([&] { Database.Commit(); }); }
    void Rollback() override { Translated([&] { Database.Rollback(); }); }
    void Break() override { Database.Interrupt(); }
    void Close() override { Database.Close(); }
    void EnableServerOutput(int bufferSize) override { Database.EnableServerOutput(bufferSize); }
    void DisableServerOutput() override { Database.DisableServerOutput(); }
    bool ReadServerOutputLine(QString& line) override { return Database.ReadLine(line); }

    std::unique_ptr<TOracleCursor> OpenRefCursor(const TOracleValue& value) override
    {
        // A cursor printed or shown once is gone, as a fetched-out statement is on a server.
        try {
            return std::make_unique<TEmbeddedCursor>(TakeRefCursor(Database, EngineValue(value)));
        } catch (const TEngineError&) {
            throw TOracleError::Make(24338, QStringLiteral("statement handle not executed"));
        }
    }

    TEngineDatabase Database;
};

} // namespace

bool IsEmbeddedDatabase(const QString& database)
{
    const QString text = database.trimmed();
    return text.startsWith(EmbeddedPrefix, Qt::CaseInsensitive) || text.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
           || text.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive)
           || text.endsWith(QLatin1String(".sqlite3"), Qt::CaseInsensitive);
}

namespace {

bool IsNamedDatabase(const QString& database)
{
    return database.trimmed().startsWith(EmbeddedPrefix, Qt::CaseInsensitive);
}

QString DatabaseName(const QString& database)
{
    return database.trimmed().mid(EmbeddedPrefix.size()).trimmed();
}

// A name stays inside the Databases folder: no folders of its own, no ".." and no absolute
// path, since a file elsewhere is given as a path ending in ".db".
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains('/')
           && !name.contains('\\') && !name.contains(QChar(0));
}

} // namespace

QString EmbeddedDatabasePath(const QString& database)
{
    if (!IsNamedDatabase(database))
        return database.trimmed();
    const QString name = DatabaseName(database);
    if (!IsPlainName(name))
        throw TOracleError::Make(12154, QStringLiteral("\"%1\" names no embedded database: after \"embedded:\" give a "
                                                       "plain name of a database in the Databases folder, or give "
                                                       "the path of a file ending in .db")
                                            .arg(database.trimmed()));
    return QDir(EmbeddedDatabaseFolder()).filePath(name + QStringLiteral(".db"));
}

bool IsDemoDatabase(const QString& database)
{
    return database.trimmed().compare(EmbeddedPrefix + QLatin1String("demo"), Qt::CaseInsensitive) == 0;
}

QString MissingEmbeddedDatabaseName(const QString& database)
{
    if (!IsNamedDatabase(database) || IsDemoDatabase(database) || !IsPlainName(DatabaseName(database)))
        return QString();
    return QFileInfo::exists(EmbeddedDatabasePath(database)) ? QString() : DatabaseName(database);
}

std::shared_ptr<TOracleConnection> OpenEmbeddedConnection(const QString& user, const QString& database)
{
    if (user.trimmed().isEmpty())
        throw TOracleError::Make(1017, QStringLiteral("invalid username/password; logon denied"));
    const QString path = EmbeddedDatabasePath(database);
    // Only the program's own folder is made; a path names a folder that must exist.
    if (IsNamedDatabase(database))
        QDir().mkpath(EmbeddedDatabaseFolder());
    const bool isNew = !QFileInfo::exists(path);
    auto connection = Translated([&] { return std::make_shared<TEmbeddedConnection>(path, user.trimmed()); });
    if (isNew && IsDemoDatabase(database))
        Translated([&] { CreateDemoSchema(connection->Database); });
    return connection;
}
