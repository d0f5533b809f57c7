// The options form owns the settings store: constructing it loads `ProgramSettings` from the
// settings file, destroying it writes every key back. The file is scrambled at rest and only
// ever unscrambled in memory, so it is never plain on disk. A file that cannot be read leaves
// the settings as they are, is reported once, and is never overwritten. Callers that only load
// or save construct it and let it go without showing it.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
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

private:
    void FormCreate();
    void FormDestroy();

    // The file's lines, unscrambled; lines that are not the form's keys are written back unchanged.
    QList<QByteArray> PlainLines;
    // False when the file exists but could not be read: it is then left alone.
    bool FileRead = true;
};
