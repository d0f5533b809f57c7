#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPrinter>

void TScriptedDialogs::AnswerMessage(TMsgAnswer answer)
{
    Answers.push_back({"message", answer, {}, false, {}, std::nullopt, QColor()});
}

void TScriptedDialogs::AnswerMessage(TMsgAnswer answer, bool checkBox)
{
    Answers.push_back({"message", answer, {}, checkBox, {}, std::nullopt, QColor()});
}

void TScriptedDialogs::AnswerFile(const QString& path)
{
    Answers.push_back({"file", TMsgAnswer::Cancel, {path}, false, {}, std::nullopt, QColor()});
}

void TScriptedDialogs::AnswerSave(const QString& path, const QString& filter)
{
    Answers.push_back({"file", TMsgAnswer::Cancel, {path}, false, {}, std::nullopt, QColor(), filter});
}

void TScriptedDialogs::AnswerFiles(const QStringList& paths)
{
    Answers.push_back({"file", TMsgAnswer::Cancel, paths, false, {}, std::nullopt, QColor()});
}

void TScriptedDialogs::AnswerFolder(const QString& path)
{
    Answers.push_back({"folder", TMsgAnswer::Cancel, {path}, false, {}, std::nullopt, QColor()});
}

void TScriptedDialogs::AnswerFont(bool accept)
{
    Answers.push_back({"font", TMsgAnswer::Cancel, {}, accept, {}, std::nullopt, QColor()});
}

void TScriptedDialogs::AnswerFont(const QFont& font, const QColor& color)
{
    Answers.push_back({"font", TMsgAnswer::Cancel, {}, true, {}, font, color});
}

void TScriptedDialogs::AnswerPrint(bool accept)
{
    Answers.push_back({"print", TMsgAnswer::Cancel, {}, accept, {}, std::nullopt, QColor()});
}

void TScriptedDialogs::AnswerPrintToFile(const QString& pdfPath)
{
    Answers.push_back({"print", TMsgAnswer::Cancel, {pdfPath}, true, {}, std::nullopt, QColor()});
}

void TScriptedDialogs::AnswerPageSetup(bool accept)
{
    Answers.push_back({"pagesetup", TMsgAnswer::Cancel, {}, accept, {}, std::nullopt, QColor()});
}

void TScriptedDialogs::AnswerForm(std::function<int(QDialog&)> handler)
{
    Answers.push_back({"form", TMsgAnswer::Cancel, {}, false, std::move(handler), std::nullopt, QColor()});
}

QStringList TScriptedDialogs::Messages() const
{
    QStringList texts;
    for (const TShownDialog& shown : ShownDialogs)
        if (shown.Kind == "message")
            texts.append(shown.Text);
    return texts;
}

void TScriptedDialogs::Clear()
{
    ShownDialogs.clear();
    Answers.clear();
    BeepCount = 0;
}

std::optional<TScriptedDialogs::TAnswer> TScriptedDialogs::Take(const TShownDialog& shown)
{
    ShownDialogs.append(shown);
    const QString answerKind = shown.Kind == "open" || shown.Kind == "save" ? "file" : shown.Kind;
    if (Answers.empty() || Answers.front().Kind != answerKind) {
        ADD_FAILURE() << "Unexpected " << shown.Kind.toStdString() << " dialog: " << shown.Text.toStdString();
        // A queued answer of another kind was meant for a dialog that did not come; drop it so the
        // one failure is reported once.
        if (!Answers.empty())
            Answers.pop_front();
        return std::nullopt;
    }
    TAnswer answer = std::move(Answers.front());
    Answers.pop_front();
    return answer;
}

TMsgAnswer TScriptedDialogs::MessageBox(const QString& text, TMsgIcon icon, TMsgButtons buttons)
{
    const auto answer = Take({"message", text, icon, buttons, {}});
    return answer ? answer->Message : TMsgAnswer::Cancel;
}

TMsgAnswer TScriptedDialogs::MessageBoxWithCheck(const QString& text, TMsgIcon icon, TMsgButtons buttons,
                                                 const QString& checkText, bool& checked)
{
    const auto answer = Take({"message", text, icon, buttons, {}, checkText});
    if (!answer)
        return TMsgAnswer::Cancel;
    checked = answer->Accept;
    return answer->Message;
}

QString TScriptedDialogs::OpenFileName(const TFileDialogRequest& request)
{
    const auto answer = Take({"open", request.Caption, TMsgIcon::None, TMsgButtons::Ok, request});
    return answer ? answer->Paths.value(0) : QString();
}

QStringList TScriptedDialogs::OpenFileNames(const TFileDialogRequest& request)
{
    const auto answer = Take({"open", request.Caption, TMsgIcon::None, TMsgButtons::Ok, request});
    return answer ? answer->Paths : QStringList();
}

QString TScriptedDialogs::SaveFileName(const TFileDialogRequest& request)
{
    const auto answer = Take({"save", request.Caption, TMsgIcon::None, TMsgButtons::Ok, request});
    if (answer && request.ChosenFilter && !answer->Filter.isEmpty())
        *request.ChosenFilter = answer->Filter;
    return answer ? answer->Paths.value(0) : QString();
}

QString TScriptedDialogs::FolderName(const QString& caption, const QString& startFolder)
{
    TFileDialogRequest request;
    request.Caption = caption;
    request.Directory = startFolder;
    const auto answer = Take({"folder", caption, TMsgIcon::None, TMsgButtons::Ok, request});
    return answer ? answer->Paths.value(0) : QString();
}

bool TScriptedDialogs::ChooseFont(QFont& font, QColor& color)
{
    const auto answer = Take({"font", {}, TMsgIcon::None, TMsgButtons::Ok, {}});
    if (!answer || !answer->Accept)
        return false;
    if (answer->Font) {
        font = *answer->Font;
        color = answer->Color;
    }
    return true;
}

bool TScriptedDialogs::ChoosePrinter(QPrinter& printer)
{
    const auto answer = Take({"print", {}, TMsgIcon::None, TMsgButtons::Ok, {}});
    if (!answer || !answer->Accept)
        return false;
    if (!answer->Paths.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer->Paths.first());
    }
    return true;
}

bool TScriptedDialogs::SetupPage(QPrinter&)
{
    const auto answer = Take({"pagesetup", {}, TMsgIcon::None, TMsgButtons::Ok, {}});
    return answer && answer->Accept;
}

int TScriptedDialogs::Execute(QDialog& dialog)
{
    const auto answer = Take({"form", dialog.windowTitle(), TMsgIcon::None, TMsgButtons::Ok, {}});
    return answer ? answer->Form(dialog) : QDialog::Rejected;
}

void TScriptedDialogs::Beep()
{
    ++BeepCount;
}

TScriptedDialogsScope::TScriptedDialogsScope()
{
    auto scripted = std::make_unique<TScriptedDialogs>();
    Scripted = scripted.get();
    Previous = SetDialogService(std::move(scripted));
}

TScriptedDialogsScope::~TScriptedDialogsScope()
{
    EXPECT_TRUE(Scripted->AllAnswersUsed()) << "a queued dialog answer was not used";
    SetDialogService(std::move(Previous));
}
