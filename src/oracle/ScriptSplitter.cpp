#include "ScriptSplitter.h"

#include "ScriptLexer.h"
#include "ScriptSplitLines.h"

#include <QSet>

#include <optional>

#include <utility>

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
    for (const QString& word : LeadingScriptWords(text, count))
        keywords << Keyword(word);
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
    return QStringView(line).trimmed() == u"/";
}

}

namespace {

struct TLineInfo
{
    TScriptLineScan Scan;
    TScriptLexState StateBefore;
    // The line break after the line lies inside a string or quoted name.
    bool BreakInLiteral = false;
};

bool IsLiteralMode(TScriptLexState::TMode mode)
{
    return mode == TScriptLexState::InString || mode == TScriptLexState::InQuotedName
           || mode == TScriptLexState::InQString;
}

qsizetype TrimmedEnd(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && line[end - 1].isSpace())
        --end;
    return end;
}

}

namespace {

// The kind judged on the first words of a line that starts in code, when its first word is not
// one told apart by the words after it (which may stand on the next lines); none otherwise.
std::optional<TScriptCommandKind> KindByFirstWord(const QString& line)
{
    const QStringList keywords = LeadingKeywords(line, 1);
    if (keywords.isEmpty() || keywords[0] == "CREATE" || keywords[0] == "SET")
        return std::nullopt;
    if (StartsBlock(keywords))
        return TScriptCommandKind::PLSQL;
    return StartsSqlStatement(keywords) ? TScriptCommandKind::SQL : TScriptCommandKind::Other;
}

}

TScriptCommandKind ClassifyScriptCommand(const QString& text)
{
    // Only CREATE and SET are told apart by the words after them.
    QStringList keywords = LeadingKeywords(text, 1);
    if (!keywords.isEmpty() && (keywords[0] == "CREATE" || keywords[0] == "SET"))
        keywords = LeadingKeywords(text, 6);
    if (StartsBlock(keywords))
        return TScriptCommandKind::PLSQL;
    if (StartsSqlStatement(keywords))
        return TScriptCommandKind::SQL;
    return TScriptCommandKind::Other;
}

QList<TScriptCommandText> SplitScript(const QStringList& rawLines)
{
    return SplitScriptLines(QStringList(rawLines));
}

QList<TScriptCommandText> SplitScriptLines(QStringList&& rawLines)
{
    // A line whose break lies inside a literal keeps every character, its CR included, and
    // the break stays as the script has it; other lines lose their trailing blanks and are
    // joined with CR LF.
    QStringList lines;
    QList<TLineInfo> info;
    QList<int> lineNumbers; // the script line each entry comes from
    lines.reserve(rawLines.size());
    info.reserve(rawLines.size());
    lineNumbers.reserve(rawLines.size());
    TScriptLexState state;
    for (const QString& raw : rawLines) {
        TLineInfo line {{}, state, false};
        TScriptLexState after = state;
        line.Scan = ScanScriptLine(raw, after);
        line.BreakInLiteral = IsLiteralMode(after.Mode);
        lines << (line.BreakInLiteral ? raw : raw.left(TrimmedEnd(raw)));
        info << line;
        lineNumbers << int(lineNumbers.size());
        state = after;
    }
    rawLines = QStringList();
    // A quote the script never closes would take every line after it into its literal; SQL*Plus
    // ends such a statement where a line ends in ";" (a SQL statement) or a line holds only "/",
    // and reads the lines after it afresh. The database then says the quote is not closed.
    bool literalLeftOpen = IsLiteralMode(state.Mode);
    auto endOfOpenLiteral = [&](int from, TScriptCommandKind kind) {
        for (int k = from; k < lines.size(); ++k) {
            const QString trimmed = lines[k].trimmed();
            if ((k > from && trimmed == u"/") || (kind == TScriptCommandKind::SQL && trimmed.endsWith(u';')))
                return k;
        }
        return -1;
    };
    auto relexFrom = [&](int from) {
        TScriptLexState fresh;
        for (int k = from; k < lines.size(); ++k) {
            info[k].StateBefore = fresh;
            info[k].Scan = ScanScriptLine(lines[k], fresh);
            info[k].BreakInLiteral = IsLiteralMode(fresh.Mode);
        }
        literalLeftOpen = IsLiteralMode(fresh.Mode);
    };
    auto isBlank = [&](int i) { return QStringView(lines[i]).trimmed().isEmpty() && !info[i].BreakInLiteral; };
    auto isCommentOnly = [&](int i) { return info[i].Scan.LastCodeIndex < 0 && !isBlank(i); };
    auto join = [&](int first, int last) {
        QString text;
        qsizetype length = 0;
        for (int k = first; k <= last; ++k)
            length += lines[k].size() + 2;
        text.reserve(length);
        for (int k = first; k <= last; ++k) {
            text += lines[k];
            if (k < last && !info[k].BreakInLiteral)
                text += "\r\n";
            else if (k < last)
                text += '\n';
        }
        return text;
    };

    // Lines are let go once their command is made, so that a large script is not held twice.
    auto release = [&](int from, int to) {
        for (int k = from; k < to && k < lines.size(); ++k)
            lines[k] = QString();
    };

    QList<TScriptCommandText> commands;
    int i = 0;
    while (i < lines.size()) {
        const int n = int(lines.size());
        if (isBlank(i)) {
            lines[i++] = QString();
            continue;
        }
        const int first = i;
        // Comment lines lead into the command that follows them directly; otherwise the run of
        // comment lines is a command of its own, which has no words.
        int codeLine = i;
        while (codeLine < n && isCommentOnly(codeLine))
            ++codeLine;
        if (codeLine > i && (codeLine == n || isBlank(codeLine))) {
            commands << TScriptCommandText {join(first, codeLine - 1), TScriptCommandKind::Other, lineNumbers[first]};
            release(first, codeLine);
            i = codeLine;
            continue;
        }
        // The kind is judged on the first lines of code, since CREATE OR REPLACE may wrap; most
        // commands are known by the first word of their first line.
        std::optional<TScriptCommandKind> firstWordKind;
        if (info[codeLine].StateBefore.Mode == TScriptLexState::Code)
            firstWordKind = KindByFirstWord(lines[codeLine]);
        if (!firstWordKind) {
            QString head;
            for (int k = codeLine; k < n && k < codeLine + 4 && !isBlank(k); ++k)
                head += lines[k] + '\n';
            firstWordKind = ClassifyScriptCommand(head);
        }
        const TScriptCommandKind kind = *firstWordKind;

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
                if (k > codeLine && info[k].StateBefore.Mode == TScriptLexState::Code && IsSlashLine(lines[k])) {
                    last = k - 1;
                    next = k + 1;
                    terminated = true;
                    break;
                }
                // The statement ends where a line's code ends in ";", as in SQL*Plus: a ";" with
                // more code after it on its line is part of the text, and the database refuses
                // the two statements it joins (ORA-00911). Cutting trailing blanks would change
                // one reading only, of a closing "q'", but blanks after it open a q-quote, and a
                // line ending inside one keeps its blanks.
                const TScriptLineScan scan = info[k].Scan;
                if (scan.Semicolon < 0 || info[k].BreakInLiteral || lines[k].at(scan.LastCodeIndex) != u';')
                    continue;
                last = k;
                next = k + 1;
                terminated = true;
                QString closing = lines[k];
                closing.remove(scan.LastCodeIndex, 1);
                closingLine = closing.left(TrimmedEnd(closing));
                break;
            }
            if (!terminated)
                last = n - 1, next = n;
        }
        if (!terminated && literalLeftOpen && kind != TScriptCommandKind::Other) {
            const int end = endOfOpenLiteral(codeLine, kind);
            if (end >= 0) {
                const QString trimmed = lines[end].trimmed();
                last = trimmed == u"/" ? end - 1 : end;
                next = end + 1;
                if (trimmed != u"/") {
                    closingLine = lines[end].left(TrimmedEnd(lines[end]));
                    closingLine.chop(1);
                }
                relexFrom(next);
            }
        }
        if (!closingLine.isNull())
            lines[last] = closingLine;
        // A SQL*Plus command is read by its words; indentation would only hide an "@".
        if (kind == TScriptCommandKind::Other)
            for (int k = first; k <= last; ++k)
                lines[k] = lines[k].trimmed();
        while (last > first && isBlank(last))
            --last;
        commands << TScriptCommandText {join(first, last), kind, lineNumbers[first]};
        release(first, next);
        i = next;
    }
    return commands;
}

void TScriptLineReader::Add(QByteArrayView bytes)
{
    // Each line is decoded on its own: a line feed is never part of a multi-byte sequence, so
    // the text comes out as decoding the whole would give it.
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0) {
            Partial += bytes;
            return;
        }
        if (Partial.isEmpty()) {
            AddLine(bytes.first(end));
        } else {
            Partial += bytes.first(end);
            AddLine(Partial);
            Partial.clear();
        }
        bytes = bytes.sliced(end + 1);
    }
}

QStringList TScriptLineReader::Finish()
{
    // A final line break ends the last line rather than starting an empty one; text after the
    // last break is a line when it holds more than a byte order mark.
    if (!Partial.isEmpty() && !(First && Partial == ByteOrderMark))
        AddLine(Partial);
    Partial.clear();
    First = true;
    return std::exchange(Lines, QStringList());
}

void TScriptLineReader::AddLine(QByteArrayView line)
{
    if (First && line.startsWith(ByteOrderMark))
        line = line.sliced(3);
    First = false;
    Lines << QString::fromUtf8(line);
}

QStringList ScriptTextLines(const QByteArray& utf8)
{
    TScriptLineReader reader;
    reader.Add(utf8);
    return reader.Finish();
}
