#include "QtDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>


namespace {
QMessageBox::Icon IconOf(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Confirmation: return QMessageBox::Question;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(TMsgButtons buttons)
{
    switch (buttons) {
    case TMsgButtons::Ok: return QMessageBox::Ok;
    case TMsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case TMsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case TMsgButtons::YesNoCancelNoToAllYesToAll:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::NoToAll | QMessageBox::YesToAll;
    }
    return QMessageBox::Ok;
}

TMsgAnswer AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes: return TMsgAnswer::Yes;
    case QMessageBox::No: return TMsgAnswer::No;
    case QMessageBox::NoToAll: return TMsgAnswer::NoToAll;
    case QMessageBox::YesToAll: return TMsgAnswer::YesToAll;
    case QMessageBox::Ok: return TMsgAnswer::Ok;
    default: return TMsgAnswer::Cancel;
    }
}

QString StartPath(const TFileDialogRequest& request)
{
    if (request.FileName.isEmpty())
        return request.Directory;
    return request.Directory.isEmpty() ? request.FileName : QDir(request.Directory).filePath(request.FileName);
}
}

TMsgAnswer TQtDialogService::MessageBox(const QString& text, TMsgIcon icon, TMsgButtons buttons)
{
    QMessageBox box(IconOf(icon), QApplication::applicationName(), QString(text).replace('\r', '\n'),
                    ButtonsOf(buttons), DialogParent());
    return AnswerOf(box.exec());
}

TMsgAnswer TQtDialogService::MessageBoxWithCheck(const QString& text, TMsgIcon icon, TMsgButtons buttons,
                                                 const QString& checkText, bool& checked)
{
    QMessageBox box(IconOf(icon), QApplication::applicationName(), QString(text).replace('\r', '\n'),
                    ButtonsOf(buttons), DialogParent());
    auto* check = new QCheckBox(checkText, &box);
    check->setChecked(checked);
    box.setCheckBox(check);
    const TMsgAnswer answer = AnswerOf(box.exec());
    checked = check->isChecked();
    return answer;
}

QString TQtDialogService::OpenFileName(const TFileDialogRequest& request)
{
    return QFileDialog::getOpenFileName(DialogParent(), request.Caption, StartPath(request), request.Filter);
}

QStringList TQtDialogService::OpenFileNames(const TFileDialogRequest& request)
{
    return QFileDialog::getOpenFileNames(DialogParent(), request.Caption, StartPath(request), request.Filter);
}

QString TQtDialogService::SaveFileName(const TFileDialogRequest& request)
{
    QFileDialog dialog(DialogParent(), request.Caption, request.Directory, request.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The program asks its own replace question where it needs one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(request.DefaultSuffix);
    dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (request.ChosenFilter)
        *request.ChosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

QString TQtDialogService::FolderName(const QString& caption, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(DialogParent(), caption, startFolder);
}

bool TQtDialogService::ChooseFont(QFont& font, QColor& color)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, DialogParent());
    if (!ok)
        return false;
    const QColor chosenColor = QColorDialog::getColor(color, DialogParent());
    font = chosen;
    if (chosenColor.isValid())
        color = chosenColor;
    return true;
}

bool TQtDialogService::ChoosePrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, DialogParent());
    return dialog.exec() == QDialog::Accepted;
}

bool TQtDialogService::SetupPage(QPrinter& printer)
{
    QPageSetupDialog dialog(&printer, DialogParent());
    return dialog.exec() == QDialog::Accepted;
}

int TQtDialogService::Execute(QDialog& dialog)
{
    return dialog.exec();
}

void TQtDialogService::Beep()
{
    QApplication::beep();
}
