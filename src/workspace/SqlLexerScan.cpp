#include "workspace/SqlLexerScan.h"

#include "workspace/SqlWords.h"

#include <QByteArray>

namespace {

bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

char ClosingDelimiter(char open)
{
    switch (open) {
    case '[': return ']';
    case '{': return '}';
    case '(': return ')';
    case '<': return '>';
    default: return open;
    }
}

class TScanner
{
public:
    TScanner(QByteArrayView line, int state) : Line(line), State(state) {}

    TSqlLineScan Scan()
    {
        ContinueOpenToken();
        while (Pos < Line.size())
            ScanToken();
        return {Runs, State};
    }

private:
    unsigned char At(qsizetype i) const { return i < Line.size() ? static_cast<unsigned char>(Line[i]) : 0; }

    void Emit(qsizetype end, TSqlStyle style)
    {
        const int length = int(end - Pos);
        if (length == 0)
            return;
        if (!Runs.isEmpty() && Runs.last().Style == style)
            Runs.last().Length += length;
        else
            Runs.append({int(Pos), length, style});
        Pos = end;
    }

    void ContinueOpenToken()
    {
        switch (State & 0xff) {
        case SqlInComment: ScanBlockComment(Pos); break;
        case SqlInString: ScanString(Pos, '\'', SqlInString); break;
        case SqlInQuotedName: ScanQuotedName(Pos); break;
        case SqlInQuote: ScanQuote(Pos, char(State >> 8)); break;
        default: break;
        }
    }

    // Each scanner starts at "from" inside the token that begins at Pos and sets State to what is
    // still open at the end of the line.
    void ScanBlockComment(qsizetype from)
    {
        const qsizetype close = QByteArrayView(Line).indexOf("*/", from);
        State = close < 0 ? SqlInComment : SqlInCode;
        Emit(close < 0 ? Line.size() : close + 2, TSqlStyle::Comment);
    }

    void ScanString(qsizetype from, char quote, int openState)
    {
        qsizetype i = from;
        while (i < Line.size()) {
            if (Line[i] == quote) {
                if (At(i + 1) == quote) {
                    i += 2;
                    continue;
                }
                State = SqlInCode;
                Emit(i + 1, openState == SqlInQuotedName ? TSqlStyle::Identifier : TSqlStyle::String);
                return;
            }
            ++i;
        }
        State = openState;
        Emit(Line.size(), openState == SqlInQuotedName ? TSqlStyle::Identifier : TSqlStyle::String);
    }

    void ScanQuotedName(qsizetype from) { ScanString(from, '"', SqlInQuotedName); }

    void ScanQuote(qsizetype from, char close)
    {
        for (qsizetype i = from; i + 1 < Line.size(); ++i) {
            if (Line[i] == close && Line[i + 1] == '\'') {
                State = SqlInCode;
                Emit(i + 2, TSqlStyle::String);
                return;
            }
        }
        State = SqlInQuote | (static_cast<unsigned char>(close) << 8);
        Emit(Line.size(), TSqlStyle::String);
    }

    void ScanToken()
    {
        const unsigned char c = At(Pos);
        if (IsBlank(c)) {
            qsizetype end = Pos;
            while (end < Line.size() && IsBlank(At(end)))
                ++end;
            Emit(end, TSqlStyle::Space);
        } else if (c == '-' && At(Pos + 1) == '-') {
            Emit(Line.size(), TSqlStyle::Comment);
        } else if (c == '/' && At(Pos + 1) == '*') {
            ScanBlockComment(Pos + 2);
        } else if (c == '\'') {
            ScanString(Pos + 1, '\'', SqlInString);
        } else if (c == '"') {
            ScanQuotedName(Pos + 1);
        } else if (IsDigit(c) || (c == '.' && IsDigit(At(Pos + 1)))) {
            ScanNumber();
        } else if ((c == ':' && (IsNameChar(At(Pos + 1)))) || c == '&') {
            ScanVariable();
        } else if (IsNameStart(c)) {
            ScanWord();
        } else {
            Emit(Pos + 1, TSqlStyle::Symbol);
        }
    }

    void ScanNumber()
    {
        qsizetype end = Pos;
        while (IsDigit(At(end)))
            ++end;
        if (At(end) == '.' && At(end + 1) != '.') {
            ++end;
            while (IsDigit(At(end)))
                ++end;
        }
        if ((At(end) == 'e' || At(end) == 'E')
            && (IsDigit(At(end + 1)) || ((At(end + 1) == '+' || At(end + 1) == '-') && IsDigit(At(end + 2))))) {
            end += 2;
            while (IsDigit(At(end)))
                ++end;
        }
        Emit(end, TSqlStyle::Number);
    }

    // ":name" binds and "&name" or "&&name" substitutions; a lone "&" is a symbol.
    void ScanVariable()
    {
        qsizetype end = Pos + 1;
        if (Line[Pos] == '&' && At(end) == '&')
            ++end;
        if (!IsNameChar(At(end))) {
            Emit(Pos + 1, TSqlStyle::Symbol);
            return;
        }
        while (IsNameChar(At(end)))
            ++end;
        Emit(end, TSqlStyle::Variable);
    }

    void ScanWord()
    {
        qsizetype end = Pos;
        while (IsNameChar(At(end)))
            ++end;
        const QByteArray upper = Line.sliced(Pos, end - Pos).toByteArray().toUpper();
        // q'[...]' and its national form nq'[...]' quote with a delimiter of the writer's choice.
        if ((upper == "Q" || upper == "NQ") && At(end) == '\'' && At(end + 1) && !IsBlank(At(end + 1))) {
            ScanQuote(end + 2, ClosingDelimiter(char(At(end + 1))));
            return;
        }
        if (upper == "N" && At(end) == '\'') {
            ScanString(end + 1, '\'', SqlInString);
            return;
        }
        // A SQL*Plus remark runs to the end of its line when it opens the line.
        if ((upper == "REM" || upper == "REMARK") && FirstOnLine() && (IsBlank(At(end)) || end == Line.size())) {
            Emit(Line.size(), TSqlStyle::Comment);
            return;
        }
        const bool prompt = upper == "PROMPT" && FirstOnLine();
        Emit(end, SqlWordStyle(upper));
        // PROMPT prints the rest of its line as it stands but for "&" substitutions, so a quote
        // there opens no string.
        if (prompt)
            ScanPromptText();
    }

    void ScanPromptText()
    {
        while (Pos < Line.size()) {
            const unsigned char c = At(Pos);
            if (c == '&')
                ScanVariable();
            else
                Emit(Pos + 1, IsBlank(c) ? TSqlStyle::Space : TSqlStyle::Identifier);
        }
    }

    bool FirstOnLine() const { return Runs.isEmpty() || (Runs.size() == 1 && Runs[0].Style == TSqlStyle::Space); }

    QByteArrayView Line;
    int State;
    qsizetype Pos = 0;
    QList<TSqlRun> Runs;
};

} // namespace

TSqlLineScan ScanSqlLine(QByteArrayView line, int startState)
{
    return TScanner(line, startState).Scan();
}
