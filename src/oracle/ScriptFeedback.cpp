#include "ScriptFeedback.h"

namespace {

QString Rows(qint64 rows, const char* what)
{
    // Joined rather than formatted: a load script writes one of these per statement.
    QString text = rows == 1 ? QStringLiteral("1 row ") : QString::number(rows) + QStringLiteral(" rows ");
    text += QLatin1StringView(what);
    text += u'.';
    return text;
}

QString Capitalised(const QString& words)
{
    const QString lower = words.toLower();
    return lower.left(1).toUpper() + lower.mid(1);
}

// Words that may stand between CREATE and the kind of object it creates.
bool IsCreateModifier(const QString& word)
{
    static const QStringList modifiers {"OR", "REPLACE", "PUBLIC", "GLOBAL", "TEMPORARY", "UNIQUE",
                                        "BITMAP", "FORCE", "NOFORCE", "EDITIONABLE", "NONEDITIONABLE"};
    return modifiers.contains(word);
}

// The kind of object a DDL statement names: "TABLE", "PACKAGE BODY", "MATERIALIZED VIEW".
QString ObjectKind(const QStringList& w, qsizetype from)
{
    while (from < w.size() && IsCreateModifier(w[from]))
        ++from;
    if (from >= w.size())
        return QString();
    const QString kind = w[from];
    const QString next = from + 1 < w.size() ? w[from + 1] : QString();
    if ((kind == "PACKAGE" || kind == "TYPE") && next == "BODY")
        return kind + " BODY";
    if ((kind == "MATERIALIZED" && next == "VIEW") || (kind == "DATABASE" && next == "LINK"))
        return kind + " " + next;
    return kind;
}

}

QString QueryFeedback(qint64 rows)
{
    return rows == 0 ? QStringLiteral("no rows selected") : Rows(rows, "selected");
}

QString StatementFeedback(const QStringList& words, qint64 rowsProcessed)
{
    if (words.isEmpty())
        return QString();
    const QString verb = words[0].left(words[0].indexOf(u'(')).toUpper();
    if (verb == "INSERT") return Rows(rowsProcessed, "created");
    if (verb == "UPDATE") return Rows(rowsProcessed, "updated");
    if (verb == "DELETE") return Rows(rowsProcessed, "deleted");
    if (verb == "MERGE") return Rows(rowsProcessed, "merged");
    if (verb == "BEGIN" || verb == "DECLARE") return "PL/SQL procedure successfully completed.";
    if (verb == "CALL") return "Call completed.";
    if (verb == "COMMIT") return "Commit complete.";
    if (verb == "ROLLBACK") return "Rollback complete.";
    if (verb == "SAVEPOINT") return "Savepoint created.";
    if (verb == "GRANT") return "Grant succeeded.";
    if (verb == "REVOKE") return "Revoke succeeded.";
    if (verb == "EXPLAIN") return "Explained.";
    if (verb == "COMMENT") return "Comment created.";
    if (verb == "RENAME") return "Table renamed.";
    if (verb == "LOCK") return "Table(s) Locked.";
    if (verb == "ANALYZE") return "Table analyzed.";
    if (verb == "AUDIT") return "Audit succeeded.";
    if (verb == "NOAUDIT") return "Noaudit succeeded.";
    if (!FeedbackNeedsObjectWords(verb))
        return QString();
    // The words after the verb name the object.
    QStringList w;
    for (const QString& word : words)
        w << word.toUpper();
    if (verb == "TRUNCATE") return Capitalised(ObjectKind(w, 1)) + " truncated.";
    if (verb == "SET" && w.size() > 1) {
        if (w[1] == "ROLE") return "Role set.";
        if (w[1] == "TRANSACTION") return "Transaction set.";
        return "Constraint set.";
    }
    const QString done = verb == "CREATE" ? " created." : verb == "DROP" ? " dropped." : verb == "ALTER" ? " altered." : "";
    if (done.isEmpty())
        return QString();
    const QString kind = ObjectKind(w, 1);
    return kind.isEmpty() ? QString() : Capitalised(kind) + done;
}

bool FeedbackNeedsObjectWords(const QString& firstWord)
{
    const QStringView verb = QStringView(firstWord).left(firstWord.indexOf(u'('));
    for (const char* naming : {"CREATE", "DROP", "ALTER", "TRUNCATE", "SET"})
        if (verb.compare(QLatin1StringView(naming), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList ErrorLayout(const QString& commandText, int line, int column, const QString& message)
{
    QStringList out;
    const QStringList lines = commandText.split(QStringLiteral("\r\n"));
    if (line >= 1 && line <= lines.size()) {
        out << lines[line - 1];
        out << QString(std::max(column - 1, 0), ' ') + '*';
        out << QStringLiteral("ERROR at line %1:").arg(line);
    } else {
        out << QStringLiteral("ERROR:");
    }
    out << message.split('\n');
    return out;
}
