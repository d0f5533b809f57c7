// The options dialog part of TfrmOptions: its pages and controls, the check-box rules, the font
// and folder choosers, and the copying of settings into the controls and back on OK. Numbers
// are refused at the control when they are out of range, so OK never stores one.
#include "Options.h"

#include "FontSettings.h"
#include "ProgramDir.h"
#include "ProgramSettings.h"
#include "oracle/OracleHomes.h"
#include "widgets/DialogService.h"
#include "widgets/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {
constexpr char WorkStationDefault[] = "Work station default";

// Whole numbers within a range, or an empty field (which keeps the previous value); anything
// else is refused as it is typed.
class TRangeValidator : public QValidator
{
public:
    TRangeValidator(qint64 minimum, qint64 maximum, QObject* parent)
        : QValidator(parent), Minimum(minimum), Maximum(maximum)
    {
    }

    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Acceptable;
        bool ok = false;
        const qint64 value = input.toLongLong(&ok);
        const bool digitsOnly = std::all_of(input.begin(), input.end(), [](QChar c) { return c.isDigit(); });
        return ok && digitsOnly && value >= Minimum && value <= Maximum ? Acceptable : Invalid;
    }

private:
    qint64 Minimum;
    qint64 Maximum;
};

QLineEdit* NumberField(qint64 minimum, qint64 maximum, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setValidator(new TRangeValidator(minimum, maximum, field));
    return field;
}

QSpinBox* SpinEditor(int minimum, int maximum, int initial, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setValue(initial);
    return spin;
}

// The "..." button beside a field that opens a chooser.
QPushButton* BrowseButton()
{
    auto* button = new QPushButton("...");
    button->setFixedWidth(button->fontMetrics().horizontalAdvance("...") + 16);
    return button;
}

QLineEdit* ReadOnlyField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    return field;
}

// A row of widgets for a form layout.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) {
        widget->setParent(row);
        layout->addWidget(widget, widget == *widgets.begin() ? 1 : 0);
    }
    return row;
}

// A page holding one titled group whose rows the caller adds.
QFormLayout* AddPage(QTabWidget* pages, QWidget*& page, const QString& caption, const QString& groupTitle)
{
    page = new QWidget(pages);
    auto* group = new QGroupBox(groupTitle, page);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(group);
    pageLayout->addStretch();
    pages->addTab(page, caption);
    return new QFormLayout(group);
}

QString DirectoryToStartIn(const QString& fieldText)
{
    return !fieldText.isEmpty() && QDir(fieldText).exists() ? fieldText : ProgramDir();
}
}

void TfrmOptions::CreateControls()
{
    setWindowTitle("Tarnwick Options");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    PageControl1 = new QTabWidget(this);

    QFormLayout* general = AddPage(PageControl1, tsGeneral, "General", "General Options");
    cbxOpenLastProject = new QCheckBox("Open Last Project");
    cbxMakeProjectBackupOnSave = new QCheckBox("Make Project Backup on Save");
    edDefaultProjectDir = new QLineEdit;
    btnDefaultProjectDir = BrowseButton();
    edFontName = ReadOnlyField(nullptr);
    edFontSize = ReadOnlyField(nullptr);
    edFontSize->setMaximumWidth(50);
    spbtnChooseFont = BrowseButton();
    cbxOPopup = new QCheckBox("Dictionary Pop-Up in Editor");
    cxspOPopup = SpinEditor(0, 10000, 500, nullptr);
    general->addRow(cbxOpenLastProject);
    general->addRow(cbxMakeProjectBackupOnSave);
    general->addRow("Default Project Directory:", Row(tsGeneral, {edDefaultProjectDir, btnDefaultProjectDir}));
    general->addRow("Program Font:", Row(tsGeneral, {edFontName, edFontSize, spbtnChooseFont}));
    general->addRow(cbxOPopup);
    general->addRow("Pop-Up Delay (msec):", cxspOPopup);
    cxspHistoryDays = SpinEditor(1, 36500, 90, nullptr);
    cxspHistoryRows = SpinEditor(1, 10000000, 100000, nullptr);
    general->addRow("Keep Query History (days):", cxspHistoryDays);
    general->addRow("Keep Query History (runs):", cxspHistoryRows);

    QFormLayout* oracle = AddPage(PageControl1, tsOracle, "Oracle", "Oracle Options");
    cbxShowOraHome = new QCheckBox("Oracle Home Selector on Startup");
    lblOraHome = new QLabel("Select Default Oracle Home:");
    cbxOraHome = new QComboBox;
    cbxAutoCommit = new QCheckBox("Auto Commit");
    cbxRollbackOnExit = new QCheckBox("Rollback on Exit");
    cbxPromptForCommit = new QCheckBox("Prompt for Commit");
    cxspPasswdHist = SpinEditor(0, 100, 10, nullptr);
    cbxSavePassword = new QCheckBox("Save Password");
    oracle->addRow(cbxShowOraHome);
    oracle->addRow(lblOraHome, cbxOraHome);
    oracle->addRow(cbxAutoCommit);
    oracle->addRow(cbxRollbackOnExit);
    oracle->addRow(cbxPromptForCommit);
    oracle->addRow("Password History:", cxspPasswdHist);
    oracle->addRow(cbxSavePassword);

    QFormLayout* output = AddPage(PageControl1, tsOutput, "Output", "Output Options");
    cbxShowSQLInScript = new QCheckBox("Show SQL In Script");
    cbxFetchAll = new QCheckBox("Fetch All");
    edMaxFetchRecords = NumberField(1, INT_MAX, nullptr);
    edMaxColumnWidth = NumberField(1, 32767, nullptr);
    edSpoolDir = new QLineEdit;
    btnSpoolDirList = BrowseButton();
    edSFontName = ReadOnlyField(nullptr);
    edSFontSize = ReadOnlyField(nullptr);
    edSFontSize->setMaximumWidth(50);
    spdbtnChooseSFont = BrowseButton();
    output->addRow(cbxShowSQLInScript);
    output->addRow(cbxFetchAll);
    output->addRow("Max Fetch Rows:", edMaxFetchRecords);
    output->addRow("Max Column Width:", edMaxColumnWidth);
    output->addRow("Spool Directory:", Row(tsOutput, {edSpoolDir, btnSpoolDirList}));
    output->addRow("Script Output Font:", Row(tsOutput, {edSFontName, edSFontSize, spdbtnChooseSFont}));

    btnOk = new QPushButton("&Ok", this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton("&Cancel", this);
    btnHelp = new QPushButton("&Help", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    cbxOraHome->addItem(WorkStationDefault);
    for (const TOracleHome& home : InstalledOracleHomes())
        cbxOraHome->addItem(home.Name);

    connect(btnOk, &QPushButton::clicked, this, &TfrmOptions::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic("Option_window"); });
    connect(cbxShowOraHome, &QCheckBox::toggled, this, &TfrmOptions::cbxShowOraHomeClick);
    connect(cbxAutoCommit, &QCheckBox::toggled, this, &TfrmOptions::cbxAutoCommitClick);
    connect(cbxFetchAll, &QCheckBox::toggled, this, &TfrmOptions::cbxFetchAllClick);
    connect(spbtnChooseFont, &QPushButton::clicked, this, &TfrmOptions::spbtnChooseFontClick);
    connect(spdbtnChooseSFont, &QPushButton::clicked, this, &TfrmOptions::spdbtnChooseSFontClick);
    connect(btnDefaultProjectDir, &QPushButton::clicked, this, &TfrmOptions::btnDefaultProjectDirClick);
    connect(btnSpoolDirList, &QPushButton::clicked, this, &TfrmOptions::btnSpoolDirListClick);
}

void TfrmOptions::GetOptions()
{
    const TProgramSettings& s = ProgramSettings;
    cbxShowOraHome->setChecked(s.ShowOraHome);
    cbxAutoCommit->setChecked(s.AutoCommit);
    cbxRollbackOnExit->setChecked(s.RollbackOnExit);
    cbxPromptForCommit->setChecked(s.PromptForCommit);
    cbxSavePassword->setChecked(s.SavePassword);
    cbxFetchAll->setChecked(s.FetchAll);
    cbxShowSQLInScript->setChecked(s.ShowSQLInScript);
    cbxOpenLastProject->setChecked(s.OpenLastProject);
    cbxMakeProjectBackupOnSave->setChecked(s.MakeProjectBackupOnSave);
    cbxOPopup->setChecked(s.ShowPopup);
    // The dependent controls start in the state their check box gives them.
    cbxShowOraHomeClick();
    cbxAutoCommitClick();
    cbxFetchAllClick();

    const int home = cbxOraHome->findText(s.OraHome, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cbxOraHome->setCurrentIndex(home >= 0 ? home : 0);

    edMaxFetchRecords->setText(QString::number(s.MaxFetchRecords));
    edMaxColumnWidth->setText(QString::number(s.MaxColumnWidth));
    edSpoolDir->setText(s.SpoolDir);
    edDefaultProjectDir->setText(s.DefaultProjectDir);
    ProgramFontChoice = {s.FontName, s.FontSize, s.FontCharset, s.FontColor, s.FontStyle};
    ScriptFontChoice = {s.SFontName, s.SFontSize, s.SFontCharset, s.SFontColor, s.SFontStyle};
    edFontName->setText(s.FontName);
    edFontSize->setText(QString::number(s.FontSize));
    edSFontName->setText(s.SFontName);
    edSFontSize->setText(QString::number(s.SFontSize));
    cxspOPopup->setValue(s.PopupDelay);
    cxspPasswdHist->setValue(s.PasswdHist);
    cxspHistoryDays->setValue(s.HistoryDays);
    cxspHistoryRows->setValue(s.HistoryRows);
}

void TfrmOptions::btnOkClick()
{
    TProgramSettings& s = ProgramSettings;
    s.ShowOraHome = cbxShowOraHome->isChecked();
    s.OraHome = cbxOraHome->currentText();
    s.AutoCommit = cbxAutoCommit->isChecked();
    s.PromptForCommit = cbxPromptForCommit->isChecked();
    s.RollbackOnExit = cbxRollbackOnExit->isChecked();
    s.SavePassword = cbxSavePassword->isChecked();
    // An empty field keeps the previous value; the fields accept nothing but numbers in range.
    if (!edMaxFetchRecords->text().isEmpty())
        s.MaxFetchRecords = edMaxFetchRecords->text().toInt();
    if (!edMaxColumnWidth->text().isEmpty())
        s.MaxColumnWidth = edMaxColumnWidth->text().toInt();
    s.FetchAll = cbxFetchAll->isChecked();
    s.SpoolDir = edSpoolDir->text();
    s.ShowSQLInScript = cbxShowSQLInScript->isChecked();
    s.OpenLastProject = cbxOpenLastProject->isChecked();
    s.DefaultProjectDir = edDefaultProjectDir->text();
    s.MakeProjectBackupOnSave = cbxMakeProjectBackupOnSave->isChecked();
    s.ShowPopup = cbxOPopup->isChecked();
    s.PopupDelay = cxspOPopup->value();
    s.FontName = ProgramFontChoice.Name;
    s.FontSize = ProgramFontChoice.Size;
    s.FontCharset = ProgramFontChoice.Charset;
    s.FontColor = ProgramFontChoice.Color;
    s.FontStyle = ProgramFontChoice.Style;
    s.SFontName = ScriptFontChoice.Name;
    s.SFontSize = ScriptFontChoice.Size;
    s.SFontCharset = ScriptFontChoice.Charset;
    s.SFontColor = ScriptFontChoice.Color;
    s.SFontStyle = ScriptFontChoice.Style;
    s.PasswdHist = cxspPasswdHist->value();
    s.HistoryDays = cxspHistoryDays->value();
    s.HistoryRows = cxspHistoryRows->value();
    SaveOptions();
    accept();
}

void TfrmOptions::cbxShowOraHomeClick()
{
    const bool choose = !cbxShowOraHome->isChecked();
    cbxOraHome->setEnabled(choose);
    lblOraHome->setEnabled(choose);
}

// Auto commit leaves nothing to roll back or to ask about; the two values are kept and saved.
void TfrmOptions::cbxAutoCommitClick()
{
    const bool manual = !cbxAutoCommit->isChecked();
    cbxRollbackOnExit->setEnabled(manual);
    cbxPromptForCommit->setEnabled(manual);
}

void TfrmOptions::cbxFetchAllClick()
{
    edMaxFetchRecords->setEnabled(!cbxFetchAll->isChecked());
}

bool TfrmOptions::ChooseFont(TFontChoice& choice, QLineEdit* nameField, QLineEdit* sizeField)
{
    QFont font(choice.Name);
    font.setPointSize(choice.Size > 0 ? choice.Size : 8);
    font.setBold(choice.Style & fsBold);
    font.setItalic(choice.Style & fsItalic);
    font.setUnderline(choice.Style & fsUnderline);
    font.setStrikeOut(choice.Style & fsStrikeOut);
    QColor color = ColorFromSetting(choice.Color);
    if (!Dialogs().ChooseFont(font, color))
        return false;
    // Qt chooses glyphs by script, so the character set stays as it was.
    choice.Name = font.family();
    choice.Size = font.pointSize();
    choice.Color = SettingFromColor(color);
    choice.Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) |
                   (font.strikeOut() ? fsStrikeOut : 0);
    nameField->setText(choice.Name);
    sizeField->setText(QString::number(choice.Size));
    return true;
}

void TfrmOptions::spbtnChooseFontClick()
{
    ChooseFont(ProgramFontChoice, edFontName, edFontSize);
}

void TfrmOptions::spdbtnChooseSFontClick()
{
    ChooseFont(ScriptFontChoice, edSFontName, edSFontSize);
}

void TfrmOptions::ChooseFolder(QLineEdit* field)
{
    const QString folder = Dialogs().FolderName("Select Directory", DirectoryToStartIn(field->text()));
    if (!folder.isEmpty())
        field->setText(QDir::toNativeSeparators(folder));
}

void TfrmOptions::btnDefaultProjectDirClick()
{
    ChooseFolder(edDefaultProjectDir);
}

void TfrmOptions::btnSpoolDirListClick()
{
    ChooseFolder(edSpoolDir);
}
