// The find and replace dialogs: the fields, options and buttons, in the order Tab visits them.
#include "workspace/FindReplaceDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TSearchDialog::TSearchDialog(const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(false);

    auto* fieldsAndOptions = new QVBoxLayout;
    Fields = new QGridLayout;
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName("FindEdit");
    auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
    findLabel->setBuddy(FindEdit);
    Fields->addWidget(findLabel, 0, 0);
    Fields->addWidget(FindEdit, 0, 1);
    fieldsAndOptions->addLayout(Fields);

    auto* options = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    MatchCaseBox = new QCheckBox(tr("Match &case"), this);
    WholeWordBox = new QCheckBox(tr("Match &whole word only"), this);
    checks->addWidget(WholeWordBox);
    checks->addWidget(MatchCaseBox);
    options->addLayout(checks);
    auto* direction = new QGroupBox(tr("Direction"), this);
    auto* directionLayout = new QHBoxLayout(direction);
    UpButton = new QRadioButton(tr("&Up"), direction);
    DownButton = new QRadioButton(tr("&Down"), direction);
    DownButton->setChecked(true);
    directionLayout->addWidget(UpButton);
    directionLayout->addWidget(DownButton);
    options->addWidget(direction);
    fieldsAndOptions->addLayout(options);

    Buttons = new QVBoxLayout;
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fieldsAndOptions, 1);
    layout->addLayout(Buttons);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Buttons->addWidget(cancel);
    Buttons->addStretch();

    QPushButton* findNext = AddButton(tr("&Find Next"));
    findNext->setDefault(true);
    connect(findNext, &QPushButton::clicked, this, [this] {
        ReplaceAllPressed = false;
        emit Find();
    });
    OrderTabs();
}

QPushButton* TSearchDialog::AddButton(const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    Buttons->insertWidget(Buttons->count() - 2, button);
    return button;
}

// Tab goes through the fields first, then the options, then the buttons from the top, whatever
// order they were made in.
void TSearchDialog::OrderTabs()
{
    QList<QWidget*> order {FindEdit};
    if (ReplaceEdit)
        order << ReplaceEdit;
    order << WholeWordBox << MatchCaseBox << UpButton << DownButton;
    for (int i = 0; i < Buttons->count(); ++i)
        if (QWidget* button = Buttons->itemAt(i)->widget())
            order << button;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

TSearchOptions TSearchDialog::Options() const
{
    TSearchOptions options;
    options.FindText = FindEdit->text();
    options.ReplaceText = ReplaceEdit ? ReplaceEdit->text() : QString();
    options.Down = DownButton->isChecked();
    options.MatchCase = MatchCaseBox->isChecked();
    options.WholeWord = WholeWordBox->isChecked();
    options.ReplaceAll = ReplaceAllPressed;
    return options;
}

void TSearchDialog::SetFindText(const QString& text)
{
    FindEdit->setText(text);
}

TFindDialog::TFindDialog(QWidget* parent)
    : TSearchDialog(tr("Find"), parent)
{
}

TReplaceDialog::TReplaceDialog(QWidget* parent)
    : TSearchDialog(tr("Replace"), parent)
{
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName("ReplaceEdit");
    auto* replaceLabel = new QLabel(tr("Re&place with:"), this);
    replaceLabel->setBuddy(ReplaceEdit);
    Fields->addWidget(replaceLabel, 1, 0);
    Fields->addWidget(ReplaceEdit, 1, 1);
    const auto replaceButton = [this](const QString& caption, bool all) {
        connect(AddButton(caption), &QPushButton::clicked, this, [this, all] {
            ReplaceAllPressed = all;
            emit Replace();
        });
    };
    replaceButton(tr("&Replace"), false);
    replaceButton(tr("Replace &All"), true);
    OrderTabs();
}
