#include "StatusHeader.h"

#include <QHBoxLayout>
#include <QLabel>

TStatusHeader::TStatusHeader(int sections, QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    for (int i = 0; i < sections; ++i) {
        auto* label = new QLabel(this);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        Sections.append(label);
        layout->addWidget(label, i == sections - 1 ? 1 : 0);
    }
    SetFlat(true);
}

int TStatusHeader::SectionCount() const
{
    return int(Sections.size());
}

QString TStatusHeader::SectionText(int section) const
{
    return Sections.at(section)->text();
}

void TStatusHeader::SetSectionText(int section, const QString& text)
{
    Sections.at(section)->setText(text);
}

void TStatusHeader::SetSectionWidth(int section, int width)
{
    Sections.at(section)->setFixedWidth(width);
}

void TStatusHeader::SetFlat(bool flat)
{
    for (QLabel* label : Sections)
        label->setFrameStyle(flat ? QFrame::NoFrame : QFrame::StyledPanel | QFrame::Sunken);
}
