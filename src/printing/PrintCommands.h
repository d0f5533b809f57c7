// The print commands of the main window: print the active query or a query of the tree, preview
// the active query, set the page up and print the query tree. They share one print component
// and one printer, owned by the main window, so the printer chosen in a dialog and the editor's
// colouring carry over from one print to the next; each job prints on a copy (PrintJob).
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QPrinter;
class TForm1;
class TMediator;
class TSynEditPrint;

class TPrintCommands : public QObject
{
    Q_OBJECT

public:
    TPrintCommands(TMediator* mediator, TForm1* owner);
    ~TPrintCommands() override;

    // The main window's print commands, created with their print component on first use.
    static TPrintCommands& Of(TForm1* form);

    // Header "$TITLE$ - " and the document name (the active tab's caption when none is given),
    // the date line below it in smaller type, and the page line as the footer.
    void SetupPrintPage(const QString& documentName);

    void mmPrintSheetClick();   // File > Print Query: print dialog, then the active query
    void tbPrintClick();        // the tool button: the active query, without the dialog
    void mmPrintNodeClick();    // tree: the selected query as stored in the project
    void mmPrintPreviewClick(); // File > Print Preview
    void PrinterSetup1Click();  // File > Print Setup
    void PrintTreeClick();      // tree: the query tree itself

    TSynEditPrint* SynEditPrint = nullptr;
    QPrinter& Printer() const { return *CurrentPrinter; }

private:
    bool HandActiveEditorOver();
    void PrintAllPages();

    TMediator* Coordinator;
    std::unique_ptr<QPrinter> CurrentPrinter;
};
