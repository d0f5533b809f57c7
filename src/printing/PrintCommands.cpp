// The main window's print commands over the shared print component and printer choices.
#include "PrintCommands.h"

#include "app/Main.h"
#include "coordinator/Mediator.h"
#include "printing/PrintJob.h"
#include "printing/PrintPreview.h"
#include "printing/QueryTreePrint.h"
#include "printing/SynEditPrint.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QFileInfo>
#include <QPrinter>

namespace {
// A tab caption as the user reads it: Qt's mnemonic escape "&&" is one "&".
QString CaptionText(const QString& tabText)
{
    QString text = tabText;
    return text.replace("&&", "&");
}

void ReportPrintFailure()
{
    Dialogs().MessageBox("The document could not be printed.", TMsgIcon::Error, TMsgButtons::Ok);
}
}

TPrintCommands::TPrintCommands(TMediator* mediator, TForm1* owner)
    : QObject(owner), SynEditPrint(new TSynEditPrint(this)), Coordinator(mediator),
      CurrentPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName("PrintCommands");
}

TPrintCommands::~TPrintCommands() = default;

TPrintCommands& TPrintCommands::Of(TForm1* form)
{
    auto* commands = form->findChild<TPrintCommands*>("PrintCommands", Qt::FindDirectChildrenOnly);
    return commands ? *commands : *new TPrintCommands(Mediator, form);
}

void TPrintCommands::SetupPrintPage(const QString& documentName)
{
    SynEditPrint->Header.clear();
    SynEditPrint->Footer.clear();
    TPC* pages = Coordinator->Pages;
    const QString name = documentName.isEmpty() ? CaptionText(pages->tabText(pages->currentIndex())) : documentName;
    const QFont headerFont = SynEditPrint->HeaderDefaultFont;
    SynEditPrint->Header.append({"$TITLE$ - " + name, Qt::AlignHCenter, headerFont});
    QFont small = headerFont;
    small.setPointSize(8);
    SynEditPrint->Header.append({"Print Date: $DATE$ Time: $TIME$", Qt::AlignHCenter, small});
    SynEditPrint->Footer.append({"Page: $PAGENUM$ of $PAGECOUNT$", Qt::AlignRight, small});
}

bool TPrintCommands::HandActiveEditorOver()
{
    const TMyTabSheet* sheet = Coordinator->Pages->ActiveSheet();
    if (!sheet)
        return false;
    SynEditPrint->SetEditor(*sheet->Editor);
    return true;
}

void TPrintCommands::PrintAllPages()
{
    if (!SynEditPrint->Print(*PrinterForJob(*CurrentPrinter)))
        ReportPrintFailure();
}

void TPrintCommands::mmPrintSheetClick()
{
    if (!Coordinator->Pages->ActiveSheet() || !Dialogs().ChoosePrinter(*CurrentPrinter))
        return;
    SetupPrintPage(QString());
    HandActiveEditorOver();
    PrintAllPages();
}

void TPrintCommands::tbPrintClick()
{
    SetupPrintPage(QString());
    if (HandActiveEditorOver())
        PrintAllPages();
}

void TPrintCommands::mmPrintNodeClick()
{
    const TQueryNode* node = Coordinator->QueryTree->SelectedNode();
    if (!node || node->HasChildren()) {
        Dialogs().MessageBox("Can't print a group node.", TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    if (!Dialogs().ChoosePrinter(*CurrentPrinter))
        return;
    SetupPrintPage(node->Data()->Name);
    SynEditPrint->SetLines(node->Data()->SqlText.value_or(QString()));
    PrintAllPages();
}

void TPrintCommands::mmPrintPreviewClick()
{
    TfrmPrintPreview preview(Coordinator->MainForm, SynEditPrint, CurrentPrinter.get());
    SetupPrintPage(QString());
    if (!HandActiveEditorOver())
        return;
    preview.setWindowState(Qt::WindowMaximized);
    Dialogs().Execute(preview);
}

void TPrintCommands::PrinterSetup1Click()
{
    Dialogs().SetupPage(*CurrentPrinter);
}

void TPrintCommands::PrintTreeClick()
{
    const QString title = QFileInfo(Coordinator->Project->FileName).fileName();
    if (!PrintQueryTree(*Coordinator->QueryTree, title, *PrinterForJob(*CurrentPrinter)))
        ReportPrintFailure();
}
