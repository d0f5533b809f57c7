// A row of text sections, used as the main window's status bar and as a query tab's status line.
#pragma once

#include <QFrame>
#include <QList>

class QLabel;

class TStatusHeader : public QFrame
{
    Q_OBJECT

public:
    explicit TStatusHeader(int sections, QWidget* parent = nullptr);

    int SectionCount() const;
    QString SectionText(int section) const;
    void SetSectionText(int section, const QString& text);
    // Fixed width in pixels; a section without one takes the remaining room.
    void SetSectionWidth(int section, int width);
    // Flat look without frames, or sunken section panels.
    void SetFlat(bool flat);

private:
    QList<QLabel*> Sections;
};
