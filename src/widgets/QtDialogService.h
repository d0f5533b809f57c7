// The dialog service the program runs with: real Qt dialogs, modal to the main window.
#pragma once

#include "DialogService.h"

class TQtDialogService : public TDialogService
{
public:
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
};
