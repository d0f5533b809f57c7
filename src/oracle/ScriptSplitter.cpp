#include "ScriptSplitter.h"

#include "ScriptLexer.h"

#include <QSet>

namespace {

const QSet<QString>& SqlVerbs()
{
    // WITH and MERGE are everyday statements that would otherwise run as unknown commands.
    static const QSet<QString> verbs {
        "ALTER", "ANALYZE", "AUDIT", "COMMIT", "COMMENT", "CREATE", "DELETE", "DROP", "GRANT",
        "INSERT", "LOCK", "RENAME", "SAVEPOINT", "SELECT", "ROLLBACK", "TRUNCATE", "NOAUDIT",
        "REVOKE", "UPDATE", "BEGIN", "DECLARE", "EXPLAIN", "ASSOCIATE", "DISASSOCIATE", "CALL",
        "WITH", "MERGE"};
    return verbs;
}

// The leading keyword of a word ("select*from" is "SELECT").
QString Keyword(const QString& word)
{
    qsizetype n = 0;
    while (n < word.size() && (word[n].isLetter() || word[n] == '_'))
        ++n;
    return word.left(n).toUpper();
}

QStringList LeadingKeywords(const QString& text, int count)
{
    QStringList keywords;
    for (const QString& word : SplitScriptWords(RemoveScriptComments(text))) {
        if (keywords.size() == count)
            break;
        keywords << Keyword(word);
    }
    return keywords;
}

bool StartsBlock(const QStringList& k)
{
    if (k.isEmpty())
        return false;
    if (k[0] == "BEGIN" || k[0] == "DECLARE")
        return true;
    if (k[0] != "CREATE")
        return false;
    qsizetype i = 1;
    if (k.size() > i + 1 && k[i] == "OR" && k[i + 1] == "REPLACE")
        i += 2;
    if (k.size() > i && (k[i] == "EDITIONABLE" || k[i] == "NONEDITIONABLE"))
        ++i;
    if (k.size() <= i)
        return false;
    const QString& object = k[i];
    if (object == "FUNCTION" || object == "PROCEDURE" || object == "PACKAGE" || object == "TRIGGER")
        return true;
    return object == "TYPE" && k.size() > i + 1 && k[i + 1] == "BODY";
}

bool StartsSqlStatement(const QStringList& k)
{
    if (k.isEmpty())
        return false;
    if (k[0] == "SET")
        return k.size() > 1
               && (k[1] == "ROLE" || k[1] == "TRANSACTION" || k[1] == "CONSTRAINT" || k[1] == "CONSTRAINTS");
    return SqlVerbs().contains(k[0]);
}

bool IsSlashLine(const QString& line)
{
    return line.trimmed() == "/";
}

struct TLineInfo
{
    TScriptLineScan Scan;
    TScriptLexState StateBefore;
};

}

TScriptCommandKind ClassifyScriptCommand(const QString& text)
{
    const QStringList keywords = LeadingKeywords(text, 6);
    if (StartsBlock(keywords))
        return TScriptCommandKind::PLSQL;
    if (StartsSqlStatement(keywords))
        return TScriptCommandKind::SQL;
    return TScriptCommandKind::Other;
}

QList<TScriptCommandText> SplitScript(const QStringList& rawLines)
{
    QStringList lines;
    QList<TLineInfo> info;
    TScriptLexState state;
    for (const QString& raw : rawLines) {
        qsizetype end = raw.size();
        while (end > 0 && raw[end - 1].isSpace())
            --end;
        lines << raw.left(end);
        TLineInfo line {{}, state};
        line.Scan = ScanScriptLine(lines.last(), state);
        info << line;
    }
    auto isCommentOnly = [&](int i) { return info[i].Scan.LastCodeIndex < 0 && !lines[i].isEmpty(); };

    QList<TScriptCommandText> commands;
    const int n = int(lines.size());
    int i = 0;
    while (i < n) {
        if (lines[i].isEmpty()) {
            ++i;
            continue;
        }
        const int first = i;
        // Comment lines lead into the command that follows them directly; otherwise the run of
        // comment lines is a command of its own, which has no words.
        int codeLine = i;
        while (codeLine < n && isCommentOnly(codeLine))
            ++codeLine;
        if (codeLine > i && (codeLine == n || lines[codeLine].isEmpty())) {
            commands << TScriptCommandText {lines.mid(first, codeLine - first).join("\r\n"),
                                            TScriptCommandKind::Other, first};
            i = codeLine;
            continue;
        }
        // The kind is judged on the first lines of code, since CREATE OR REPLACE may wrap.
        QString head;
        for (int k = codeLine; k < n && k < codeLine + 4 && !lines[k].isEmpty(); ++k)
            head += lines[k] + '\n';
        const TScriptCommandKind kind = ClassifyScriptCommand(head);

        int last = codeLine; // the last line that belongs to the text
        int next = codeLine + 1; // where the following command starts looking
        QString closingLine; // the last line with its terminator removed, if any
        bool terminated = false;
        if (kind == TScriptCommandKind::PLSQL) {
            for (int k = codeLine + 1; k < n; ++k) {
                if (info[k].StateBefore.Mode == TScriptLexState::Code && IsSlashLine(lines[k])) {
                    last = k - 1;
                    next = k + 1;
                    terminated = true;
                    break;
                }
            }
            if (!terminated)
                last = n - 1, next = n;
        } else if (kind == TScriptCommandKind::SQL) {
            for (int k = codeLine; k < n; ++k) {
                const int end = info[k].Scan.LastCodeIndex;
                const TScriptLexState::TMode after = k + 1 < n ? info[k + 1].StateBefore.Mode : state.Mode;
                if (k > codeLine && info[k].StateBefore.Mode == TScriptLexState::Code && IsSlashLine(lines[k])) {
                    last = k - 1;
                    next = k + 1;
                    terminated = true;
                    break;
                }
                if (end >= 0 && lines[k][end] == ';' && after == TScriptLexState::Code) {
                    last = k;
                    next = k + 1;
                    QString closing = lines[k];
                    closing.remove(end, 1);
                    qsizetype keep = closing.size();
                    while (keep > 0 && closing[keep - 1].isSpace())
                        --keep;
                    closingLine = closing.left(keep);
                    terminated = true;
                    break;
                }
            }
            if (!terminated)
                last = n - 1, next = n;
        }
        QStringList text = lines.mid(first, last - first + 1);
        if (!closingLine.isNull())
            text.last() = closingLine;
        while (text.size() > 1 && text.last().isEmpty())
            text.removeLast();
        commands << TScriptCommandText {text.join("\r\n"), kind, first};
        i = next;
    }
    return commands;
}
