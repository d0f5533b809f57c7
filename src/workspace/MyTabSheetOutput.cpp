// The tab's script output pane and the saving of its text to a file.
#include "MyTabSheet.h"

#include "settings/FontSettings.h"
#include "settings/ProgramDir.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"

#include <QDir>
#include <QLayout>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextBlock>

void TMyTabSheet::CreateOutputMemo()
{
    // Each script run gets a new, empty pane; the old one is deleted first.
    delete OutputMemo;
    OutputMemo = new QPlainTextEdit(ResultPanel);
    OutputMemo->setReadOnly(true);
    OutputMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    OutputMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    OutputMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ApplyFont(OutputMemo, ScriptOutputFont(), ScriptOutputFontColor());
    ResultPanel->layout()->addWidget(OutputMemo);
}

namespace {
// Order: the configured spool folder if set and present, else the Spools folder under the program
// directory, else the program directory itself.
QString ScriptOutputFolder()
{
    // An empty setting names no folder (QDir would take it for the current one).
    if (!ProgramSettings.SpoolDir.isEmpty() && QDir(ProgramSettings.SpoolDir).exists())
        return ProgramSettings.SpoolDir;
    if (QDir(ProgramDir() + "Spools").exists())
        return ProgramDir() + "Spools";
    return ProgramDir();
}
}

void TMyTabSheet::SaveScriptOutput()
{
    // Nothing to save: the user is told and no file dialog opens.
    if (!OutputMemo || OutputMemo->document()->isEmpty()) {
        Dialogs().MessageBox("There is no script output.", TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    TFileDialogRequest request;
    request.Caption = "Save Script Output";
    request.Filter = "Text Documents (*.txt);;All Files (*)";
    request.FileName = "Script_output.txt";
    request.DefaultSuffix = "txt";
    request.Directory = ScriptOutputFolder();
    const QString path = Dialogs().SaveFileName(request);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;

    QByteArray text;
    for (QTextBlock line = OutputMemo->document()->begin(); line.isValid(); line = line.next())
        text += line.text().toUtf8() + "\r\n";
    // The target is only replaced on a successful commit, so after a failed open, write or commit
    // any existing file keeps its content, and the numeric file error is shown.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit()) {
        Dialogs().MessageBox("Script output saved.", TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    file.cancelWriting();
    Dialogs().MessageBox("Save aborted with the error: " + QString::number(static_cast<int>(file.error())),
                         TMsgIcon::Error, TMsgButtons::Ok);
}
