// The print preview window: its pages, zoom, and printing from it.
#include "PrintPreview.h"

#include "printing/PrintJob.h"
#include "printing/SynEditPrint.h"
#include "widgets/DialogService.h"

#include <QAction>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

void SetActionHint(QAction* action, const QString& hint)
{
    const qsizetype bar = hint.indexOf('|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

TfrmPrintPreview::TfrmPrintPreview(QWidget* parent, TSynEditPrint* print, QPrinter* printer)
    : QDialog(parent), Print(print), Printer(printer)
{
    setWindowTitle("Tarnwick Print Preview");
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    ToolBar1 = new QToolBar(this);
    FirstCmd = AddCommand("First|Go to first page", &TfrmPrintPreview::FirstCmdExecute);
    PrevCmd = AddCommand("Previous|Go to previous page", &TfrmPrintPreview::PrevCmdExecute);
    NextCmd = AddCommand("Next|Go to next page", &TfrmPrintPreview::NextCmdExecute);
    LastCmd = AddCommand("Last|Go to last page", &TfrmPrintPreview::LastCmdExecute);
    ToolBar1->addSeparator();
    ZoomCmd = AddCommand("Zoom|Zoom In/Out", &TfrmPrintPreview::ZoomCmdExecute);
    ToolBar1->addSeparator();
    PrintCmd = AddCommand("Print|Print the document", &TfrmPrintPreview::PrintCmdExecute);
    ToolBar1->addSeparator();
    CloseCmd = AddCommand("Close|Close Print Preview", &TfrmPrintPreview::CloseCmdExecute);

    ZoomMenu = new QMenu(this);
    const struct { const char* Caption; int Tag; } zoomItems[] = {
        {"Whole Page", -1}, {"Page Width", -2}, {"25%", 25}, {"50%", 50}, {"100%", 100}, {"200%", 200}, {"400%", 400},
    };
    for (const auto& item : zoomItems) {
        QAction* action = ZoomMenu->addAction(item.Caption);
        action->setData(item.Tag);
        connect(action, &QAction::triggered, this, [this, tag = item.Tag] { Fitto1Click(tag); });
    }
    ZoomButton = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(ZoomCmd));
    ZoomButton->setMenu(ZoomMenu);
    ZoomButton->setPopupMode(QToolButton::MenuButtonPopup);

    SynEditPrintPreview1 = new QPrintPreviewWidget(Printer, this);
    SynEditPrintPreview1->setViewMode(QPrintPreviewWidget::SinglePageView);
    connect(SynEditPrintPreview1, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* target) { Print->Print(*target); });
    connect(SynEditPrintPreview1, &QPrintPreviewWidget::previewChanged, this,
            &TfrmPrintPreview::SynEditPrintPreview1PreviewPage);
    if (auto* view = SynEditPrintPreview1->findChild<QGraphicsView*>())
        view->viewport()->installEventFilter(this);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setFixedWidth(400);
    StatusPanel2 = new QLabel(StatusBar1);
    StatusPanel2->setFixedWidth(100);
    StatusBar1->addWidget(StatusPanel1);
    StatusBar1->addWidget(StatusPanel2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(SynEditPrintPreview1, 1);
    layout->addWidget(StatusBar1);
    resize(800, 600);
}

QAction* TfrmPrintPreview::AddCommand(const QString& hint, void (TfrmPrintPreview::*handler)())
{
    QAction* action = ToolBar1->addAction(hint.left(hint.indexOf('|')));
    SetActionHint(action, hint);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TfrmPrintPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!Activated) {
        Activated = true;
        FormActivate();
    }
}

void TfrmPrintPreview::FormActivate()
{
    SynEditPrintPreview1->updatePreview();
    ShowPage(1);
    const QString printerName = Printer->printerName();
    if (!printerName.isEmpty())
        SetActionHint(PrintCmd, "Print (" + printerName + ")|Print the document on " + printerName);
}

void TfrmPrintPreview::ShowPage(int page)
{
    SynEditPrintPreview1->setCurrentPage(qBound(1, page, qMax(1, SynEditPrintPreview1->pageCount())));
    SynEditPrintPreview1PreviewPage();
}

void TfrmPrintPreview::SynEditPrintPreview1PreviewPage()
{
    StatusPanel2->setText(" Page: " + QString::number(SynEditPrintPreview1->currentPage()));
}

void TfrmPrintPreview::FirstCmdExecute()
{
    ShowPage(1);
}

void TfrmPrintPreview::PrevCmdExecute()
{
    ShowPage(SynEditPrintPreview1->currentPage() - 1);
}

void TfrmPrintPreview::NextCmdExecute()
{
    ShowPage(SynEditPrintPreview1->currentPage() + 1);
}

void TfrmPrintPreview::LastCmdExecute()
{
    ShowPage(SynEditPrintPreview1->pageCount());
}

void TfrmPrintPreview::ZoomCmdExecute()
{
    Fitto1Click(-1);
}

void TfrmPrintPreview::CloseCmdExecute()
{
    close();
}

void TfrmPrintPreview::PrintCmdExecute()
{
    if (!Print->Print(*PrinterForJob(*Printer)))
        Dialogs().MessageBox("The document could not be printed.", TMsgIcon::Error, TMsgButtons::Ok);
    SynEditPrintPreview1->updatePreview();
}

int TfrmPrintPreview::ZoomPercent() const
{
    return qRound(SynEditPrintPreview1->zoomFactor() * 100);
}

void TfrmPrintPreview::Fitto1Click(int tag)
{
    if (tag == -1) {
        SynEditPrintPreview1->fitInView();
    } else if (tag == -2) {
        SynEditPrintPreview1->fitToWidth();
    } else {
        SynEditPrintPreview1->setZoomMode(QPrintPreviewWidget::CustomZoom);
        SynEditPrintPreview1->setZoomFactor(tag / 100.0);
    }
}

// Left button: from the whole page to 100 %, otherwise twice as large, up to 400 %; right or
// middle button: half as large, down to 25 %.
void TfrmPrintPreview::SynEditPrintPreview1MouseDown(Qt::MouseButton button)
{
    int percent = ZoomPercent();
    if (button == Qt::LeftButton)
        percent = SynEditPrintPreview1->zoomMode() == QPrintPreviewWidget::FitInView ? 100 : qMin(percent * 2, 400);
    else
        percent = qMax(percent / 2, 25);
    Fitto1Click(percent);
}

bool TfrmPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        SynEditPrintPreview1MouseDown(static_cast<QMouseEvent*>(event)->button());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The long part of the hint of whatever the mouse is over, as the application shows hints.
bool TfrmPrintPreview::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        StatusPanel1->setText("  " + static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}
