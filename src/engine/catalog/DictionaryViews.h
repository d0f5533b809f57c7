// The ALL_ and USER_ dictionary views are made when a statement first names one: making them
// takes milliseconds per connection, which a session that only loads or reads its own tables
// never needs. A rollback may undo them with the rest of its transaction; the next statement
// naming one makes them again.
#pragma once

#include <QString>
#include <QStringView>

class TEngineDatabase;

// Whether sql holds the name of a dictionary view, in any case, quoted or not (in a string or
// a comment as well, which only makes the views early).
bool NamesDictionaryView(QStringView sql);

// Whether name (upper-case) is one of the views the engine makes for a session: the dictionary
// views, made yet or not, and the sequence views.
bool IsSessionView(const QString& name);

// Makes the dictionary views unless they are there.
void EnsureDictionaryViews(TEngineDatabase& database);
