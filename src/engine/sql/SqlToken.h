// The tokens of one SQL statement or PL/SQL block. The parsers work on these, never on the raw
// text, so strings, quoted names, comments and bind variables are never mistaken
// for keywords.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>

enum class TSqlTokenKind { Word, QuotedName, String, Number, Bind, Operator };

struct TSqlToken
{
    TSqlTokenKind Kind = TSqlTokenKind::Word;
    QString Text;    // as written; a QuotedName or String keeps its quotes
    int Offset = -1; // position in the original text; a generated token has the one it replaces
    // Characters the token takes in the original text, when that differs from Text: a q'[...]'
    // string is kept in the ordinary quoted form every reader of a String understands.
    int SourceLength = -1;

    // Where the token ends in the original text.
    int End() const { return Offset + (SourceLength >= 0 ? SourceLength : int(Text.size())); }

    bool IsWord(QLatin1StringView word) const
    {
        return Kind == TSqlTokenKind::Word && Text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool IsOperator(QLatin1StringView op) const { return Kind == TSqlTokenKind::Operator && Text == op; }
    // The name a Word or QuotedName stands for: upper-case unless quoted.
    QString Name() const;
};

using TSqlTokens = QList<TSqlToken>;

TSqlToken MakeWord(const QString& text, int offset = -1);
TSqlToken MakeOperator(const QString& text, int offset = -1);
TSqlToken MakeString(const QString& value, int offset = -1); // quotes and doubles quotes itself
TSqlToken MakeQuotedName(const QString& name, int offset = -1);

// Splits text into tokens, dropping blanks and comments. An unterminated string or quoted
// name runs to the end of the text.
TSqlTokens TokenizeSql(const QString& text);

// The tokens of text a transformation generates, each carrying the offset of the statement text it
// stands for, so that an error in it points there.
TSqlTokens GeneratedTokens(const QString& sql, int offset);

// The ranges [begin, end) of tokens separated by commas outside brackets; an empty range is
// one empty part.
QList<QPair<int, int>> SplitTopLevelList(const TSqlTokens& tokens, int begin, int end);

// A character that may follow the first of an unquoted name.
bool IsNamePart(QChar c);

// Index of the first token in [begin, end) outside brackets that is one of words; end if none.
int FindTopLevelWord(const TSqlTokens& tokens, int begin, int end, std::initializer_list<const char*> words);

// The value of a String token without quotes and with doubled quotes made single.
QString StringTokenValue(const TSqlToken& token);
