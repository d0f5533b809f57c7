// The print component shared by every print and by the preview: the page layout (margins,
// header and footer lines with their macros), the text to print and how it is coloured. The
// text is laid out and painted by Scintilla's own print rendering, page by page, so printed
// pages look like the editor.
#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QsciScintilla;
class TEditor;
class TSqlLexer;
struct TPrintMacroValues;

struct TPrintLine
{
    QString Text; // may hold the macros of PrintMacros.h
    Qt::Alignment Alignment = Qt::AlignHCenter;
    QFont Font;
};

// In millimetres from the paper's edges: the body between Top and Bottom, the header's first
// line at Header, the footer's last line ending at Footer.
struct TPrintMargins
{
    double Left = 15;
    double Right = 15;
    double Top = 25;
    double Bottom = 25;
    double Header = 15;
    double Footer = 20;
    double TextIndent = 2;     // header and footer text in from the body's left and right
    double InternalMargin = 0.5;
};

class TSynEditPrint : public QObject
{
    Q_OBJECT

public:
    explicit TSynEditPrint(QObject* parent = nullptr);
    ~TSynEditPrint() override;

    QString Title = "Tarnwick";
    TPrintMargins Margins;
    QFont HeaderDefaultFont; // Arial, 13 pixels on a 96 dpi screen
    QList<TPrintLine> Header;
    QList<TPrintLine> Footer;

    // Takes the editor's colouring, font, tab width and text; the colouring, font and tab width
    // stay until the next editor is handed over.
    void SetEditor(const TEditor& editor);
    // Replaces only the text.
    void SetLines(const QString& text);
    QString Lines() const;
    QFont Font() const { return BodyFont; }
    int TabWidth() const;
    bool Highlighted() const { return Highlighter != nullptr; }

    // Prints every page. False when the printer could not be started.
    bool Print(QPrinter& printer);
    // Pages of the last print or preview.
    int PageCount() const { return static_cast<int>(PageStarts.size()); }

private:
    void Paginate(QPainter& painter, const QRect& body);
    void PaintLines(QPainter& painter, const QList<TPrintLine>& lines, const QRect& area, bool fromTop,
                    const TPrintMacroValues& values) const;

    std::unique_ptr<QsciScintilla> Document; // never shown; holds the text and its styles
    TSqlLexer* Highlighter = nullptr;        // none until an editor is handed over
    QFont BodyFont;
    std::vector<long> PageStarts;
};
