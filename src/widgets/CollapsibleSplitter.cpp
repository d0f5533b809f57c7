// The collapsible splitter: its handle, and the sizes it gives its two panes.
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

// The other pane never goes below its minimum (nor collapses): when the splitter is too small
// for both, the controlled pane gives way, and gets its size back when there is room again.
void TCollapsibleSplitter::ApplySize(int size)
{
    if (count() < 2)
        return;
    setCollapsible(1 - ControlledIndex, false);
    const QWidget* otherPane = widget(1 - ControlledIndex);
    const QSize minimum = otherPane->minimumSize().expandedTo(otherPane->minimumSizeHint());
    const int otherMinimum = orientation() == Qt::Horizontal ? minimum.width() : minimum.height();
    const int room = std::max(0, Total() - handleWidth());
    if (size > 0)
        size = std::max(0, std::min(size, room - otherMinimum));
    const int other = std::max(0, room - size);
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
