// Every modal dialog of the program goes through one service: message boxes with their icon kind
// and button set, file, folder, font and print dialogs, and the program's own modal forms. The
// normal service shows real Qt dialogs; tests install a scripted one that records and answers.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QColor;
class QDialog;
class QFont;
class QPrinter;
class QWidget;

enum class TMsgIcon { Information, Confirmation, Warning, Error, None };
enum class TMsgButtons { Ok, YesNo, YesNoCancel, YesNoCancelNoToAllYesToAll };
enum class TMsgAnswer { Ok, Yes, No, Cancel, NoToAll, YesToAll };

struct TFileDialogRequest
{
    QString Caption;
    QString Directory;   // starting folder
    QString FileName;    // proposed file name, without folder
    QString Filter;      // Qt filter text, e.g. "Projects (*.opr);;All files (*)"
    QString DefaultSuffix;
    // When set, a save dialog stores here the filter the user chose.
    QString* ChosenFilter = nullptr;
};

class TDialogService
{
public:
    virtual ~TDialogService() = default;

    // "\r" in a message is a line break.
    virtual TMsgAnswer MessageBox(const QString& text, TMsgIcon icon, TMsgButtons buttons) = 0;
    // The same with a check box under the text ("Do not show this again"); checked gives the
    // box's first state and receives its last.
    virtual TMsgAnswer MessageBoxWithCheck(const QString& text, TMsgIcon icon, TMsgButtons buttons,
                                           const QString& checkText, bool& checked) = 0;
    // Each returns an empty result when the user cancels.
    virtual QString OpenFileName(const TFileDialogRequest& request) = 0;
    virtual QStringList OpenFileNames(const TFileDialogRequest& request) = 0;
    virtual QString SaveFileName(const TFileDialogRequest& request) = 0;
    virtual QString FolderName(const QString& caption, const QString& startFolder) = 0;
    virtual bool ChooseFont(QFont& font, QColor& color) = 0;
    virtual bool ChoosePrinter(QPrinter& printer) = 0;
    // The page setup (paper, orientation, margins) of a printer.
    virtual bool SetupPage(QPrinter& printer) = 0;
    // Runs one of the program's own modal forms; returns its QDialog result code.
    virtual int Execute(QDialog& dialog) = 0;
    virtual void Beep() = 0;
};

TDialogService& Dialogs();
// Installs a service and returns the one it replaces.
std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> service);

// Parent window for the real dialogs (the main window once it exists).
void SetDialogParent(QWidget* parent);
QWidget* DialogParent();
