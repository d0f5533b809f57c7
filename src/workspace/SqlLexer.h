// The editor's colouring of Oracle SQL, PL/SQL and SQL*Plus text: comments green, data types and
// functions purple, keywords, PL/SQL and SQL*Plus words blue, strings teal, symbols and "&" or ":"
// variables red, everything else black. Only foreground colours are chosen.
#pragma once

#include "workspace/SqlLexerScan.h"

#include <Qsci/qscilexercustom.h>

class TSqlLexer : public QsciLexerCustom
{
    Q_OBJECT

public:
    explicit TSqlLexer(QObject* parent = nullptr);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    using QsciLexerCustom::defaultFont;
    QFont defaultFont(int style) const override;
    const char* wordCharacters() const override;
    bool caseSensitive() const override;
    void styleText(int start, int end) override;
};
