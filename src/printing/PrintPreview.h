// The print preview window: the pages of the shared print component as they will print, with
// page navigation, zoom (menu and mouse clicks on the page), printing and the current page in
// the status bar.
#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;
class TSynEditPrint;

class TfrmPrintPreview : public QDialog
{
    Q_OBJECT

public:
    TfrmPrintPreview(QWidget* parent, TSynEditPrint* print, QPrinter* printer);

    // Refreshes the pages, shows the first one and names the printer in the Print hint.
    void FormActivate();
    void SynEditPrintPreview1PreviewPage();
    void SynEditPrintPreview1MouseDown(Qt::MouseButton button);
    // tag: -1 whole page, -2 page width, else the percentage.
    void Fitto1Click(int tag);
    void FirstCmdExecute();
    void PrevCmdExecute();
    void NextCmdExecute();
    void LastCmdExecute();
    void ZoomCmdExecute();
    void PrintCmdExecute();
    void CloseCmdExecute();
    // The zoom in percent of the page's printed size.
    int ZoomPercent() const;

    QToolBar* ToolBar1 = nullptr;
    QPrintPreviewWidget* SynEditPrintPreview1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel1 = nullptr; // the hint of the control under the mouse
    QLabel* StatusPanel2 = nullptr; // the page shown
    QAction* FirstCmd = nullptr;
    QAction* PrevCmd = nullptr;
    QAction* NextCmd = nullptr;
    QAction* LastCmd = nullptr;
    QAction* ZoomCmd = nullptr;
    QAction* PrintCmd = nullptr;
    QAction* CloseCmd = nullptr;
    QToolButton* ZoomButton = nullptr;
    QMenu* ZoomMenu = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QAction* AddCommand(const QString& hint, void (TfrmPrintPreview::*handler)());
    void ShowPage(int page);

    TSynEditPrint* Print;
    QPrinter* Printer;
    bool Activated = false;
};

// Sets an action's tooltip and status tip from a hint of the form "short|long".
void SetActionHint(QAction* action, const QString& hint);
