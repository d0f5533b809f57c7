#include "SynEditPrint.h"

#include "printing/PrintMacros.h"
#include "workspace/Editor.h"
#include "workspace/SqlLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace {
// Sizes given in screen pixels are meant for a 96 dpi screen; as points they print the same.
constexpr double PointsPerScreenPixel = 72.0 / 96.0;

QFont PrintFont(const QString& family)
{
    QFont font(family);
    font.setPointSizeF(13 * PointsPerScreenPixel);
    return font;
}
}

TSynEditPrint::TSynEditPrint(QObject* parent)
    : QObject(parent), Document(std::make_unique<QsciScintilla>())
{
    HeaderDefaultFont = PrintFont("Arial");
    BodyFont = PrintFont("Courier New");
    BodyFont.setStyleHint(QFont::Monospace);

    Document->setUtf8(true);
    for (int margin = 0; margin < 5; ++margin)
        Document->setMarginWidth(margin, 0);
    Document->setFont(BodyFont);
    Document->setTabWidth(8);
    // Long lines wrap instead of running off the paper; the page stays white.
    Document->SendScintilla(QsciScintillaBase::SCI_SETPRINTWRAPMODE, QsciScintillaBase::SC_WRAP_WORD);
    Document->SendScintilla(QsciScintillaBase::SCI_SETPRINTCOLOURMODE, QsciScintillaBase::SC_PRINT_COLOURONWHITE);
    Document->SendScintilla(QsciScintillaBase::SCI_SETPRINTMAGNIFICATION, static_cast<unsigned long>(0));
}

TSynEditPrint::~TSynEditPrint() = default;

void TSynEditPrint::SetEditor(const TEditor& editor)
{
    if (!Highlighter) {
        Highlighter = new TSqlLexer(Document.get());
        Document->setLexer(Highlighter);
    }
    const TSqlLexer* source = editor.Highlighter();
    Highlighter->setDefaultFont(source->defaultFont());
    for (int style = 0; style < SqlStyleCount; ++style) {
        Highlighter->setFont(source->font(style), style);
        Highlighter->setColor(source->color(style), style);
    }
    BodyFont = source->defaultFont();
    Document->setTabWidth(editor.tabWidth());
    SetLines(editor.text());
}

void TSynEditPrint::SetLines(const QString& text)
{
    Document->setText(text);
}

QString TSynEditPrint::Lines() const
{
    return Document->text();
}

int TSynEditPrint::TabWidth() const
{
    return Document->tabWidth();
}

bool TSynEditPrint::Print(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Work in paper coordinates whether or not the printer leaves out its unprintable edge.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    painter.translate(paper.topLeft() - printable.topLeft());

    const double dotsPerMm = printer.resolution() / 25.4;
    const auto dots = [dotsPerMm](double mm) { return qRound(mm * dotsPerMm); };
    const int width = qRound(paper.width());
    const int height = qRound(paper.height());
    const QRect body(QPoint(dots(Margins.Left), dots(Margins.Top)),
                     QPoint(width - dots(Margins.Right) - 1, height - dots(Margins.Bottom) - 1));
    const QRect headerArea(QPoint(body.left() + dots(Margins.TextIndent), dots(Margins.Header + Margins.InternalMargin)),
                           QPoint(body.right() - dots(Margins.TextIndent), body.top() - 1));
    const QRect footerArea(QPoint(headerArea.left(), body.bottom() + 1),
                           QPoint(headerArea.right(), height - dots(Margins.Footer + Margins.InternalMargin)));

    Paginate(painter, body);
    const QDateTime printTime = QDateTime::currentDateTime();
    const long length = Document->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (size_t page = 0; page < PageStarts.size(); ++page) {
        if (page > 0 && !printer.newPage())
            return false;
        const TPrintMacroValues values{Title, printTime, static_cast<int>(page) + 1, PageCount()};
        PaintLines(painter, Header, headerArea, true, values);
        PaintLines(painter, Footer, footerArea, false, values);
        const long end = page + 1 < PageStarts.size() ? PageStarts[page + 1] : length;
        if (PageStarts[page] < end)
            Document->SendScintilla(QsciScintillaBase::SCI_FORMATRANGE, true, &painter, body, PageStarts[page], end);
    }
    return painter.end();
}

// Finds where each page starts by laying the text out without drawing; an empty text still
// gets one page for its header and footer.
void TSynEditPrint::Paginate(QPainter& painter, const QRect& body)
{
    PageStarts.assign(1, 0);
    const long length = Document->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    long position = 0;
    while (position < length) {
        const long next = Document->SendScintilla(QsciScintillaBase::SCI_FORMATRANGE, false, &painter, body,
                                                  position, length);
        if (next <= position || next >= length)
            break;
        position = next;
        PageStarts.push_back(position);
    }
}

// Header lines run down from the top of their area, footer lines up from its bottom.
void TSynEditPrint::PaintLines(QPainter& painter, const QList<TPrintLine>& lines, const QRect& area, bool fromTop,
                               const TPrintMacroValues& values) const
{
    painter.save();
    painter.setPen(Qt::black);
    int y = fromTop ? area.top() : area.bottom() + 1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TPrintLine& line = fromTop ? lines[i] : lines[lines.size() - 1 - i];
        painter.setFont(line.Font);
        const int lineHeight = QFontMetrics(line.Font, painter.device()).height();
        if (!fromTop)
            y -= lineHeight;
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight), line.Alignment | Qt::AlignVCenter,
                         ExpandPrintMacros(line.Text, values));
        if (fromTop)
            y += lineHeight;
    }
    painter.restore();
}
