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
    Fields->addWidget(new QLabel(tr("Fi&nd what:"), this), 0, 0);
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
    auto* upButton = new QRadioButton(tr("&Up"), direction);
    DownButton = new QRadioButton(tr("&Down"), direction);
    DownButton->setChecked(true);
    directionLayout->addWidget(upButton);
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
}

QPushButton* TSearchDialog::AddButton(const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    Buttons->insertWidget(Buttons->count() - 2, button);
    return button;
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
    Fields->addWidget(new QLabel(tr("Re&place with:"), this), 1, 0);
    Fields->addWidget(ReplaceEdit, 1, 1);
    const auto replaceButton = [this](const QString& caption, bool all) {
        connect(AddButton(caption), &QPushButton::clicked, this, [this, all] {
            ReplaceAllPressed = all;
            emit Replace();
        });
    };
    replaceButton(tr("&Replace"), false);
    replaceButton(tr("Replace &All"), true);
}
