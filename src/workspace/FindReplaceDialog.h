// The main window's modeless find and replace dialogs. They only collect what the editor's search
// routines need; the main window runs the search when a button signal arrives.
#pragma once

#include "workspace/FindReplace.h"

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// The parts the two dialogs share: find text, match case, whole word and direction (down at
// start), with the buttons in a column on the right.
class TSearchDialog : public QDialog
{
    Q_OBJECT

public:
    TSearchOptions Options() const;
    void SetFindText(const QString& text);

signals:
    void Find();

protected:
    TSearchDialog(const QString& title, QWidget* parent);
    // Buttons go in a column on the right, above Cancel.
    QPushButton* AddButton(const QString& caption);
    void OrderTabs();

    QGridLayout* Fields;
    QLineEdit* ReplaceEdit = nullptr;
    bool ReplaceAllPressed = false;

private:
    QLineEdit* FindEdit;
    QCheckBox* MatchCaseBox;
    QCheckBox* WholeWordBox;
    QRadioButton* UpButton;
    QRadioButton* DownButton;
    QVBoxLayout* Buttons;
};

class TFindDialog : public TSearchDialog
{
    Q_OBJECT

public:
    explicit TFindDialog(QWidget* parent = nullptr);
};

class TReplaceDialog : public TSearchDialog
{
    Q_OBJECT

public:
    explicit TReplaceDialog(QWidget* parent = nullptr);

signals:
    // Options().ReplaceAll tells Replace from Replace All.
    void Replace();
};
