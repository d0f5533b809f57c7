// Oracle's object kinds the engine does not make, by the words that name them after CREATE,
// DROP or ALTER, so that the refusal names what the user asked for.
#include "engine/sql/DdlRefusals.h"

#include "engine/sql/resolve/SqlResolver.h"

#include <QStringList>

namespace {

constexpr int CreateCode = 901;

struct TVerbObjects
{
    const char* Verb;
    int Code; // Oracle's error for an object word it does not know
    const char* Text;
    QStringList Objects; // longer phrases first, where one starts another
};

const QList<TVerbObjects>& VerbObjects()
{
    static const QStringList shared = {
        "MATERIALIZED VIEW LOG", "MATERIALIZED VIEW", "PUBLIC DATABASE LINK", "DATABASE LINK", "PLUGGABLE DATABASE", "DATABASE",
        "DIRECTORY", "TABLESPACE", "CLUSTER", "CONTEXT", "DIMENSION", "LIBRARY", "JAVA", "OPERATOR", "OUTLINE", "PROFILE",
        "ROLLBACK SEGMENT", "EDITION", "FLASHBACK ARCHIVE", "INDEXTYPE", "RESTORE POINT", "AUDIT POLICY", "DISKGROUP",
        "LOCKDOWN PROFILE", "ANALYTIC VIEW", "ATTRIBUTE DIMENSION", "HIERARCHY"};
    static const QList<TVerbObjects> verbs = {
        {"CREATE", CreateCode, "invalid CREATE command",
         shared + QStringList{"PRIVATE TEMPORARY TABLE", "TEMPORARY TABLESPACE", "UNDO TABLESPACE", "BIGFILE TABLESPACE", "SCHEMA",
                              "CONTROLFILE", "SPFILE", "PFILE"}},
        {"DROP", 950, "invalid DROP option", shared},
        {"ALTER", 940, "invalid ALTER command",
         shared + QStringList{"SYSTEM", "SEQUENCE", "PACKAGE", "TYPE", "SYNONYM", "RESOURCE COST"}},
    };
    return verbs;
}

// Whether the words of phrase stand at i, one token each.
bool PhraseAt(const TSqlTokens& tokens, int i, const QString& phrase)
{
    for (const QString& word : phrase.split(u' ')) {
        if (i >= tokens.size() || !tokens[i].IsWord(QLatin1StringView(word.toLatin1())))
            return false;
        ++i;
    }
    return true;
}

[[noreturn]] void Fail(const TSqlTokens& tokens, int at, int code, const QString& text)
{
    throw TResolveError{code, text, at < tokens.size() ? tokens[at].Offset : tokens.back().End()};
}

// CREATE TABLE with neither columns nor AS query: an object table, or Oracle's syntax error.
[[noreturn]] void RefuseCreateTable(const TSqlTokens& tokens, int table)
{
    int name = table + 1;
    if (name + 2 < tokens.size() && tokens[name + 1].IsOperator(QLatin1StringView(".")))
        name += 2;
    if (name >= tokens.size() || (tokens[name].Kind != TSqlTokenKind::Word && tokens[name].Kind != TSqlTokenKind::QuotedName))
        Fail(tokens, name, 903, QStringLiteral("invalid table name"));
    if (name + 1 < tokens.size() && tokens[name + 1].IsWord(QLatin1StringView("OF")))
        throw TResolveError{0, QStringLiteral("Tarnwick-020: an object table (CREATE TABLE ... OF type) is not supported by the embedded engine"),
                            tokens[name + 1].Offset};
    Fail(tokens, name + 1, 906, QStringLiteral("missing left parenthesis"));
}

} // namespace

void RefuseDdl(const TSqlTokens& tokens)
{
    for (const TVerbObjects& verb : VerbObjects()) {
        if (!tokens[0].IsWord(QLatin1StringView(verb.Verb)))
            continue;
        int i = 1;
        if (verb.Code == CreateCode) {
            if (PhraseAt(tokens, i, QStringLiteral("OR REPLACE")))
                i += 2;
            if (PhraseAt(tokens, i, QStringLiteral("GLOBAL TEMPORARY TABLE")))
                RefuseCreateTable(tokens, i + 2);
            if (PhraseAt(tokens, i, QStringLiteral("TABLE")))
                RefuseCreateTable(tokens, i);
        }
        for (const QString& object : verb.Objects)
            if (PhraseAt(tokens, i, object))
                throw TResolveError{0, QStringLiteral("Tarnwick-020: %1 %2 is not supported by the embedded engine").arg(QLatin1StringView(verb.Verb), object),
                                    tokens[0].Offset};
        Fail(tokens, i, verb.Code, QString::fromLatin1(verb.Text));
    }
    if (tokens[0].IsWord(QLatin1StringView("ANALYZE"))) {
        if (PhraseAt(tokens, 1, QStringLiteral("CLUSTER"))) // the engine makes no clusters
            Fail(tokens, 2, 943, QStringLiteral("cluster does not exist"));
        Fail(tokens, 1, 1490, QStringLiteral("invalid ANALYZE command"));
    }
    // COMMENT without ON, and the rest of the words the classifier takes for DDL.
    Fail(tokens, 1, 905, QStringLiteral("missing keyword"));
}
