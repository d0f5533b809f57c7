// Date arithmetic shared by the date functions and TRUNC/ROUND.
#pragma once

#include <QDateTime>
#include <QString>

// TRUNC and ROUND of a date to the unit of a format model ("DD", "MM", "YYYY", "HH", "MI").
// False for a model that is not a unit.
bool TruncateDate(const QDateTime& value, const QString& unit, bool round, QDateTime& result);
