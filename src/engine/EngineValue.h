// A value as the engine hands it out: a result field or a bind variable.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <variant>

// The order of the alternatives: Null, Float, Integer, DateTime, Text, Binary.
using TEngineValue = std::variant<std::monostate, double, qint64, QDateTime, QString, QByteArray>;
