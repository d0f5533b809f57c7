// The options form owns the settings store: constructing it loads `ProgramSettings` from the
// settings file, destroying it writes every key back and scrambles the file again. Callers that
// only load or save construct it and let it go without showing it.
#pragma once

#include <QDialog>
#include <QString>

class TfrmOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmOptions(QWidget* parent = nullptr);
    ~TfrmOptions() override;

    static QString SettingsFileName();

    void SetParameters();
    void SaveOptions();
    static void DecryptIniFile();
    static void CryptIniFile();

private:
    void FormCreate();
    void FormDestroy();
};
