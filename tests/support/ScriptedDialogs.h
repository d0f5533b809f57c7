// The dialog service for tests: every dialog shown is recorded, answers come from a queue, and a
// dialog that the test did not expect fails the test with the dialog's text.
#pragma once

#include "widgets/DialogService.h"

#include <QColor>
#include <QFont>
#include <QList>

#include <deque>
#include <functional>
#include <memory>

struct TShownDialog
{
    QString Kind; // "message", "open", "save", "folder", "font", "print", "pagesetup", "form"
    QString Text; // message text, or the file dialog's caption
    TMsgIcon Icon = TMsgIcon::None;
    TMsgButtons Buttons = TMsgButtons::Ok;
    TFileDialogRequest File;
    QString CheckText; // the message box's check box, if it has one
};

class TScriptedDialogs : public TDialogService
{
public:
    // Answers are taken in order; each names the kind of dialog it answers.
    void AnswerMessage(TMsgAnswer answer);
    // Answers a message box that has a check box, leaving the box checked or not.
    void AnswerMessage(TMsgAnswer answer, bool checkBox);
    void AnswerFile(const QString& path);             // an empty path cancels
    // A save dialog answered with a path and the filter chosen in it.
    void AnswerSave(const QString& path, const QString& filter);
    void AnswerFiles(const QStringList& paths);
    void AnswerFolder(const QString& path);
    void AnswerFont(bool accept);
    // Accepts the font dialog with this font and colour chosen.
    void AnswerFont(const QFont& font, const QColor& color);
    void AnswerPrint(bool accept);
    // Accepts the print dialog with "print to file" chosen: the printer writes this PDF file.
    void AnswerPrintToFile(const QString& pdfPath);
    void AnswerPageSetup(bool accept);
    void AnswerForm(std::function<int(QDialog&)> handler);

    const QList<TShownDialog>& Shown() const { return ShownDialogs; }
    QStringList Messages() const; // texts of the message boxes shown, in order
    int Beeps() const { return BeepCount; }
    bool AllAnswersUsed() const { return Answers.empty(); }
    void Clear();

    TMsgAnswer MessageBox(const QString& text, TMsgIcon icon, TMsgButtons buttons) override;
    TMsgAnswer MessageBoxWithCheck(const QString& text, TMsgIcon icon, TMsgButtons buttons, const QString& checkText,
                                   bool& checked) override;
    QString OpenFileName(const TFileDialogRequest& request) override;
    QStringList OpenFileNames(const TFileDialogRequest& request) override;
    QString SaveFileName(const TFileDialogRequest& request) override;
    QString FolderName(const QString& caption, const QString& startFolder) override;
    bool ChooseFont(QFont& font, QColor& color) override;
    bool ChoosePrinter(QPrinter& printer) override;
    bool SetupPage(QPrinter& printer) override;
    int Execute(QDialog& dialog) override;
    void Beep() override;

private:
    struct TAnswer
    {
        QString Kind;
        TMsgAnswer Message = TMsgAnswer::Cancel;
        QStringList Paths;
        bool Accept = false;
        std::function<int(QDialog&)> Form;
        std::optional<QFont> Font;
        QColor Color;
        QString Filter;
    };

    // Takes the next answer when it is of the given kind; otherwise fails the test.
    std::optional<TAnswer> Take(const TShownDialog& shown);

    QList<TShownDialog> ShownDialogs;
    std::deque<TAnswer> Answers;
    int BeepCount = 0;
};

// Installs a scripted dialog service for the lifetime of the scope and checks on leaving that
// every queued answer was used.
class TScriptedDialogsScope
{
public:
    TScriptedDialogsScope();
    ~TScriptedDialogsScope();
    TScriptedDialogs& operator*() { return *Scripted; }
    TScriptedDialogs* operator->() { return Scripted; }

private:
    TScriptedDialogs* Scripted;
    std::unique_ptr<TDialogService> Previous;
};
