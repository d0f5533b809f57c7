#include "CollapsibleSplitter.h"

#include <QMouseEvent>
#include <QSplitterHandle>

namespace {
class TToggleHandle : public QSplitterHandle
{
public:
    TToggleHandle(Qt::Orientation orientation, TCollapsibleSplitter* parent)
        : QSplitterHandle(orientation, parent), Owner(parent)
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        Owner->Toggle();
        event->accept();
    }

private:
    TCollapsibleSplitter* Owner;
};
}

TCollapsibleSplitter::TCollapsibleSplitter(Qt::Orientation orientation, int controlledIndex, QWidget* parent)
    : QSplitter(orientation, parent), ControlledIndex(controlledIndex)
{
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        const int size = sizes().value(ControlledIndex);
        Collapsed = size == 0;
        if (!Collapsed)
            RequestedSize = size;
    });
}

QSplitterHandle* TCollapsibleSplitter::createHandle()
{
    return new TToggleHandle(orientation(), this);
}

int TCollapsibleSplitter::Total() const
{
    return orientation() == Qt::Horizontal ? width() : height();
}

bool TCollapsibleSplitter::IsCollapsed() const
{
    return Collapsed;
}

void TCollapsibleSplitter::Collapse()
{
    if (Collapsed)
        return;
    SizeBeforeCollapse = RequestedSize;
    Collapsed = true;
    ApplySize(0);
}

void TCollapsibleSplitter::Open()
{
    if (!Collapsed)
        return;
    Collapsed = false;
    RequestedSize = SizeBeforeCollapse;
    ApplySize(RequestedSize);
}

void TCollapsibleSplitter::Toggle()
{
    Collapsed ? Open() : Collapse();
}

int TCollapsibleSplitter::ControlledSize() const
{
    return Collapsed ? 0 : RequestedSize;
}

void TCollapsibleSplitter::SetControlledSize(int size)
{
    RequestedSize = size;
    SizeBeforeCollapse = size;
    if (!Collapsed)
        ApplySize(size);
}

void TCollapsibleSplitter::ApplySize(int size)
{
    if (count() < 2)
        return;
    const int other = std::max(0, Total() - size - handleWidth());
    QList<int> newSizes = {0, 0};
    newSizes[ControlledIndex] = size;
    newSizes[1 - ControlledIndex] = other;
    setSizes(newSizes);
}

void TCollapsibleSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    // The controlled pane keeps its size; the other pane takes what the window gains or loses.
    ApplySize(ControlledSize());
}
