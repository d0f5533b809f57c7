// Parsing ALTER SESSION and telling harmless settings from ones the engine would not honour.
#include "engine/sql/AlterSession.h"

#include <QHash>
#include <QSet>

bool ParseAlterSession(const TSqlTokens& tokens, TSessionParameters& parameters)
{
    if (tokens.size() < 3 || !tokens[0].IsWord(QLatin1StringView("ALTER")) || !tokens[1].IsWord(QLatin1StringView("SESSION"))
        || !tokens[2].IsWord(QLatin1StringView("SET")))
        return false;
    int i = 3;
    while (i + 2 < tokens.size()) {
        if (tokens[i].Kind != TSqlTokenKind::Word || !tokens[i + 1].IsOperator(QLatin1StringView("=")))
            return false;
        const TSqlToken& value = tokens[i + 2];
        parameters.append({tokens[i].Text.toUpper(), value.Kind == TSqlTokenKind::String ? StringTokenValue(value) : value.Text.toUpper()});
        i += 3;
    }
    return i == tokens.size() && !parameters.isEmpty();
}

bool IsDefaultSessionSetting(const QString& name, const QString& value)
{
    static const QHash<QString, QSet<QString>> defaults = {
        {"NLS_LANGUAGE", {"AMERICAN", "ENGLISH"}},
        {"NLS_TERRITORY", {"AMERICA"}},
        {"NLS_SORT", {"BINARY"}},
        {"NLS_COMP", {"BINARY"}},
        {"NLS_LENGTH_SEMANTICS", {"BYTE"}},
        {"NLS_DATE_LANGUAGE", {"AMERICAN", "ENGLISH"}},
        {"TIME_ZONE", {"00:00", "+00:00", "UTC"}},
    };
    // Settings that change nothing an answer depends on.
    static const QSet<QString> harmless = {"OPTIMIZER_MODE", "STATISTICS_LEVEL", "SQL_TRACE", "TRACEFILE_IDENTIFIER",
                                           "DDL_LOCK_TIMEOUT", "PLSQL_WARNINGS", "PLSQL_OPTIMIZE_LEVEL", "EDITION"};
    if (harmless.contains(name))
        return true;
    auto it = defaults.constFind(name);
    return it != defaults.constEnd() && it->contains(value.toUpper());
}
