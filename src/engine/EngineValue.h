// A value as the engine hands it out: a result field or a bind variable.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <variant>

// A DATE or TIMESTAMP value: Oracle's dates have no time zone.
struct TEngineDateTime
{
    QDate Date;
    QTime Time;
};

// The order of the alternatives: Null, Float, Integer, DateTime, Text, Binary.
using TEngineValue = std::variant<std::monostate, double, qint64, TEngineDateTime, QString, QByteArray>;
