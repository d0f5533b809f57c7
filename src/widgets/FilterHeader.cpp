#include "widgets/FilterHeader.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

namespace {
constexpr int TypingPauseMs = 250;
// A box shows at least this much of what is typed, however narrow its column's values are.
const QString ShortestShownText = QStringLiteral("00000");
}

TFilterHeader::TFilterHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), BoxHeightPx(QLineEdit().sizeHint().height())
{
    Pause.setSingleShot(true);
    Pause.setInterval(TypingPauseMs);
    connect(&Pause, &QTimer::timeout, this, &TFilterHeader::FilterChanged);
    connect(this, &QHeaderView::sectionCountChanged, this, &TFilterHeader::CreateBoxes);
    connect(this, &QHeaderView::sectionResized, this, &TFilterHeader::PlaceBoxes);
    connect(this, &QHeaderView::sectionMoved, this, &TFilterHeader::PlaceBoxes);
    // Columns are fitted to their values, so the box's room decides the narrowest column: the
    // text, the clear button (as wide as the box is high) and the frame.
    const QLineEdit sample;
    setMinimumSectionSize(sample.fontMetrics().horizontalAdvance(ShortestShownText) + BoxHeightPx + 12);
}

QSize TFilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() + BoxHeight());
    return size;
}

void TFilterHeader::CreateBoxes()
{
    while (Boxes.size() > count())
        delete Boxes.takeLast();
    while (Boxes.size() < count()) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("FilterBox%1").arg(Boxes.size()));
        box->setPlaceholderText(QStringLiteral("Filter"));
        box->setClearButtonEnabled(true);
        connect(box, &QLineEdit::textEdited, &Pause, qOverload<>(&QTimer::start));
        connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
            if (text.isEmpty())
                box->setToolTip(QString());
        });
        Boxes << box;
        box->show();
    }
    PlaceBoxes();
}

// The captions keep the top of the header; the boxes take the strip below them.
void TFilterHeader::updateGeometries()
{
    setViewportMargins(0, 0, 0, BoxHeight());
    QHeaderView::updateGeometries();
    PlaceBoxes();
}

void TFilterHeader::PlaceBoxes()
{
    const int top = height() - BoxHeight();
    for (int column = 0; column < Boxes.size(); ++column) {
        QLineEdit* box = Boxes[column];
        box->setVisible(!isSectionHidden(column));
        box->setGeometry(sectionViewportPosition(column), top, sectionSize(column), BoxHeight());
    }
}

QLineEdit* TFilterHeader::Box(int column) const
{
    return column >= 0 && column < Boxes.size() ? Boxes[column] : nullptr;
}

QStringList TFilterHeader::Texts() const
{
    QStringList texts;
    for (const QLineEdit* box : Boxes)
        texts << box->text();
    return texts;
}

void TFilterHeader::SetBoxError(int column, const QString& message)
{
    QLineEdit* box = Box(column);
    if (!box)
        return;
    box->setToolTip(message);
    box->setStyleSheet(message.isEmpty() ? QString() : QStringLiteral("QLineEdit { background: #ffd0d0; }"));
}
