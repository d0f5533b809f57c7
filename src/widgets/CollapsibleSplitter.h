// A two-pane splitter that controls one of its panes: the pane keeps its size when the window
// is resized, and the splitter can collapse it to nothing and open it again at the size it had
// (double click on the handle, or the program's own calls).
#pragma once

#include <QSplitter>

class TCollapsibleSplitter : public QSplitter
{
    Q_OBJECT

public:
    // controlledIndex is the pane (0 or 1) whose size the splitter governs.
    TCollapsibleSplitter(Qt::Orientation orientation, int controlledIndex, QWidget* parent = nullptr);

    bool IsCollapsed() const;
    void Collapse();
    void Open();
    void Toggle();

    // Size of the controlled pane along the splitter's direction (0 while collapsed).
    int ControlledSize() const;
    void SetControlledSize(int size);

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int Total() const;
    void ApplySize(int size);

    int ControlledIndex;
    int RequestedSize = 100;
    int SizeBeforeCollapse = 100;
    bool Collapsed = false;
};
