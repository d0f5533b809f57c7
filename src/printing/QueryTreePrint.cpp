#include "QueryTreePrint.h"

#include "project/Tree.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace {
struct TTreeLine
{
    QString Text;
    int Depth;
};

void CollectShownNodes(const TTree& tree, const TQueryNode* parent, int depth, QList<TTreeLine>& lines)
{
    for (int row = 0; row < parent->ChildCount(); ++row) {
        const TQueryNode* node = parent->Child(row);
        lines.append({node->Data()->Name, depth});
        if (node->HasChildren() && tree.IsNodeExpanded(node))
            CollectShownNodes(tree, node, depth + 1, lines);
    }
}
}

bool PrintQueryTree(const TTree& tree, const QString& heading, QPrinter& printer)
{
    QList<TTreeLine> lines;
    CollectShownNodes(tree, tree.Model()->Root(), 0, lines);

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = painter.viewport();
    const int margin = qRound(printer.resolution() * 15 / 25.4);
    const QRect area = page.adjusted(margin, margin, -margin, -margin);

    QFont headingFont = tree.font();
    headingFont.setPointSizeF(12);
    headingFont.setBold(true);
    QFont nodeFont = tree.font();
    nodeFont.setPointSizeF(10);
    const int headingHeight = QFontMetrics(headingFont, &printer).height() * 2;
    const int lineHeight = QFontMetrics(nodeFont, &printer).height();
    const int indent = QFontMetrics(nodeFont, &printer).horizontalAdvance("MMM");

    int y = area.bottom(); // forces the first page's heading
    bool firstPage = true;
    for (const TTreeLine& line : lines) {
        if (y + lineHeight > area.bottom()) {
            if (!firstPage && !printer.newPage())
                return false;
            firstPage = false;
            painter.setFont(headingFont);
            painter.drawText(QRect(area.left(), area.top(), area.width(), headingHeight), Qt::AlignLeft | Qt::AlignTop,
                             heading);
            painter.setFont(nodeFont);
            y = area.top() + headingHeight;
        }
        painter.drawText(QRect(area.left() + line.Depth * indent, y, area.width() - line.Depth * indent, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line.Text);
        y += lineHeight;
    }
    if (firstPage) {
        painter.setFont(headingFont);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, heading);
    }
    return painter.end();
}
