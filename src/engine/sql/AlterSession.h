// ALTER SESSION SET name = value ...: the settings the engine keeps per session (the date and
// timestamp formats) and the ones it accepts at Oracle's defaults only.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QList>
#include <QPair>
#include <QString>

using TSessionParameters = QList<QPair<QString, QString>>;

// Reads "ALTER SESSION SET name = value [name = value]..." into upper-case names and values
// (string values without quotes); false when the statement is not of that form.
bool ParseAlterSession(const TSqlTokens& tokens, TSessionParameters& parameters);
// True for a setting whose value is what the engine does anyway (NLS_LANGUAGE = AMERICAN, ...).
bool IsDefaultSessionSetting(const QString& name, const QString& value);
