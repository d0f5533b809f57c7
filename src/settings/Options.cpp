#include "Options.h"

#include "AtomicFile.h"
#include "IniDocument.h"
#include "ProgramDir.h"
#include "ProgramSettings.h"
#include "SettingsKeys.h"
#include "SettingsScramble.h"
#include "widgets/DialogService.h"

#include <QFileInfo>
#include <QSet>
#include <QTabWidget>

namespace {
const QString OptionsSection = "Options";

// The settings file is read and written many times in a session; a problem with it is told once.
void ReportOnce(const QString& message)
{
    static QSet<QString> reported;
    if (reported.contains(message))
        return;
    reported.insert(message);
    Dialogs().MessageBox(message, TMsgIcon::Error, TMsgButtons::Ok);
}

QList<QByteArray> ReadUnscrambledLines(const QString& path)
{
    QList<QByteArray> lines = SplitSettingsLines(ReadWholeFile(path));
    for (QByteArray& line : lines)
        line = UnCryptString(line);
    return lines;
}

void WriteScrambledLines(const QString& path, const QList<QByteArray>& lines)
{
    QList<QByteArray> scrambled;
    scrambled.reserve(lines.size());
    for (const QByteArray& line : lines)
        scrambled.append(CryptString(line));
    WriteFileAtomically(path, JoinSettingsLines(scrambled));
}
}

TfrmOptions::TfrmOptions(QWidget* parent)
    : QDialog(parent)
{
    CreateControls();
    FormCreate();
}

TfrmOptions::~TfrmOptions()
{
    FormDestroy();
}

QString TfrmOptions::SettingsFileName()
{
    return ProgramDir() + "Tarnwick.ini";
}

void TfrmOptions::FormCreate()
{
    PageControl1->setCurrentWidget(tsGeneral);
    LoadSettingsFile();
    GetOptions();
}

void TfrmOptions::LoadSettingsFile()
{
    const QString path = SettingsFileName();
    if (!QFileInfo::exists(path))
        return;
    try {
        PlainLines = ReadUnscrambledLines(path);
    } catch (const EFileError& error) {
        FileRead = false;
        ReportOnce(error.Message() + "\nThe program goes on with its current settings and leaves this file as it is.");
        return;
    }
    SetParameters();
}

void TfrmOptions::FormDestroy()
{
    if (!FileRead)
        return;
    // A destructor cannot pass the failure on, so it is reported here.
    try {
        SaveOptions();
    } catch (const EFileError& error) {
        ReportOnce(error.Message());
    }
}

void TfrmOptions::SetParameters()
{
    const TIniDocument ini(PlainLines);
    for (const TSettingKey& key : SettingKeys())
        key.Read(ProgramSettings, ini.Value(OptionsSection, key.Name));
}

// The file is read again first, so that lines written by another store since this one loaded
// are kept; a file that cannot be read then is not overwritten either.
void TfrmOptions::SaveOptions()
{
    const QString path = SettingsFileName();
    if (QFileInfo::exists(path))
        PlainLines = ReadUnscrambledLines(path);
    TIniDocument ini(PlainLines);
    for (const TSettingKey& key : SettingKeys())
        ini.SetValue(OptionsSection, key.Name, key.Write(ProgramSettings));
    PlainLines = ini.Lines();
    WriteScrambledLines(path, PlainLines);
}
