// The session's cursor variables and the values that name them.
#include "engine/plsql/RefCursors.h"

#include "engine/EngineError.h"
#include "engine/plsql/PlsqlPackageState.h"
#include "engine/plsql/PlsqlSession.h"

namespace {

// A BLOB no statement makes by chance: the marker, then the number as text.
const QByteArray Marker = QByteArrayLiteral("\x01ora$refcursor:");

} // namespace

TEngineValue RefCursorValue(qint64 id)
{
    return Marker + QByteArray::number(id);
}

qint64 RefCursorId(const TEngineValue& value)
{
    if (value.index() != 5)
        return 0;
    const QByteArray& bytes = std::get<QByteArray>(value);
    return bytes.startsWith(Marker) ? bytes.mid(Marker.size()).toLongLong() : 0;
}

std::shared_ptr<TPlsqlCursor> FindRefCursor(TEngineDatabase& database, const TEngineValue& value)
{
    const qint64 id = RefCursorId(value);
    return id == 0 ? nullptr : database.PlsqlSession().RefCursors.value(id);
}

std::shared_ptr<TPlsqlCursor> NewRefCursor(TEngineDatabase& database, TEngineValue& value)
{
    TPlsqlSession& session = database.PlsqlSession();
    auto cursor = std::make_shared<TPlsqlCursor>();
    cursor->RefId = ++session.LastRefCursor;
    session.RefCursors.insert(cursor->RefId, cursor);
    value = RefCursorValue(cursor->RefId);
    return cursor;
}

void CloseRefCursor(TEngineDatabase& database, qint64 id)
{
    database.PlsqlSession().RefCursors.remove(id);
}

std::unique_ptr<TEngineCursor> TakeRefCursor(TEngineDatabase& database, const TEngineValue& value)
{
    const std::shared_ptr<TPlsqlCursor> cursor = FindRefCursor(database, value);
    if (!cursor || !cursor->Rows)
        throw TEngineError::Oracle(1001, QStringLiteral("invalid cursor"));
    CloseRefCursor(database, cursor->RefId);
    return std::move(cursor->Rows);
}

void CloseUnheldRefCursors(TEngineDatabase& database, const TEngineBinds& binds)
{
    TPlsqlSession& session = database.PlsqlSession();
    if (session.RefCursors.isEmpty())
        return;
    QSet<qint64> held;
    for (const TEngineValue& value : binds)
        held.insert(RefCursorId(value));
    session.RefCursors.removeIf([&](const auto& entry) { return !held.contains(entry.key()); });
}
