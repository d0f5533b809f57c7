// A table's column header with a row of text boxes under the captions, one per column, which
// follow the columns as they are resized, moved, hidden or scrolled. What is typed reaches
// FilterChanged after a short pause, so a word typed quickly starts one search, not one per key.
#pragma once

#include <QHeaderView>
#include <QList>
#include <QTimer>

class QLineEdit;

class TFilterHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TFilterHeader(QWidget* parent = nullptr);

    QLineEdit* Box(int column) const;
    QStringList Texts() const;
    // Marks a box whose text is no filter: the message shows as its tool tip.
    void SetBoxError(int column, const QString& message);
    // Puts the boxes under their columns again (after a scroll).
    void PlaceBoxes();

    QSize sizeHint() const override;

signals:
    void FilterChanged();

protected:
    void updateGeometries() override;

private:
    void CreateBoxes();
    int BoxHeight() const { return BoxHeightPx; }

    QList<QLineEdit*> Boxes;
    int BoxHeightPx = 0;
    QTimer Pause;
};
