// The options form owns the settings store: constructing it loads `ProgramSettings` from the
// settings file, destroying it writes every key back. The file is scrambled at rest and only
// ever unscrambled in memory, so it is never plain on disk. A file that cannot be read leaves
// the settings as they are, is reported once, and is never overwritten. Callers that only load
// or save construct it and let it go without showing it. Shown, it is the options dialog
// (settings/OptionsDialog.cpp): OK takes the controls' values and saves them.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TfrmOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmOptions(QWidget* parent = nullptr);
    ~TfrmOptions() override;

    static QString SettingsFileName();

    void SetParameters();
    void SaveOptions();

    // The dialog: settings into the controls, and back on OK.
    void GetOptions();
    void btnOkClick();
    void cbxShowOraHomeClick();
    void cbxAutoCommitClick();
    void cbxFetchAllClick();
    void spbtnChooseFontClick();
    void spdbtnChooseSFontClick();
    void btnDefaultProjectDirClick();
    void btnSpoolDirListClick();

    // Design components.
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsOracle = nullptr;
    QWidget* tsOutput = nullptr;
    QCheckBox* cbxOpenLastProject = nullptr;
    QCheckBox* cbxMakeProjectBackupOnSave = nullptr;
    QLineEdit* edDefaultProjectDir = nullptr;
    QPushButton* btnDefaultProjectDir = nullptr;
    QLineEdit* edFontName = nullptr;
    QLineEdit* edFontSize = nullptr;
    QPushButton* spbtnChooseFont = nullptr;
    QCheckBox* cbxOPopup = nullptr;
    QSpinBox* cxspOPopup = nullptr;
    QSpinBox* cxspHistoryDays = nullptr;
    QSpinBox* cxspHistoryRows = nullptr;
    QCheckBox* cbxShowOraHome = nullptr;
    QLabel* lblOraHome = nullptr;
    QComboBox* cbxOraHome = nullptr;
    QCheckBox* cbxAutoCommit = nullptr;
    QCheckBox* cbxRollbackOnExit = nullptr;
    QCheckBox* cbxPromptForCommit = nullptr;
    QSpinBox* cxspPasswdHist = nullptr;
    QCheckBox* cbxSavePassword = nullptr;
    QCheckBox* cbxShowSQLInScript = nullptr;
    QCheckBox* cbxFetchAll = nullptr;
    QLineEdit* edMaxFetchRecords = nullptr;
    QLineEdit* edMaxColumnWidth = nullptr;
    QLineEdit* edSpoolDir = nullptr;
    QPushButton* btnSpoolDirList = nullptr;
    QLineEdit* edSFontName = nullptr;
    QLineEdit* edSFontSize = nullptr;
    QPushButton* spdbtnChooseSFont = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr; // the options' page of the user guide

private:
    // A font as the settings hold it; the choosers fill these, OK stores them.
    struct TFontChoice
    {
        QString Name;
        int Size = 0;
        int Charset = 0;
        int Color = 0;
        int Style = 0;
    };

    void CreateControls();
    void FormCreate();
    void FormDestroy();
    void LoadSettingsFile();
    bool ChooseFont(TFontChoice& choice, QLineEdit* nameField, QLineEdit* sizeField);
    void ChooseFolder(QLineEdit* field);

    TFontChoice ProgramFontChoice;
    TFontChoice ScriptFontChoice;
    // The file's lines, unscrambled; lines that are not the form's keys are written back unchanged.
    QList<QByteArray> PlainLines;
    // False when the file exists but could not be read: it is then left alone.
    bool FileRead = true;
};
