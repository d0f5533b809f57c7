#include "Options.h"

#include "AtomicFile.h"
#include "IniDocument.h"
#include "ProgramDir.h"
#include "ProgramSettings.h"
#include "SettingsKeys.h"
#include "SettingsScramble.h"
#include "widgets/DialogService.h"

#include <QFileInfo>
#include <QTabWidget>

namespace {
const QString OptionsSection = "Options";

QList<QByteArray> ReadPlainLines(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QList<QByteArray> lines = ReadWholeFile(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

template <typename Transform>
void RewriteLines(const QList<QByteArray>& lines, Transform transform)
{
    QList<QByteArray> rewritten;
    rewritten.reserve(lines.size());
    for (const QByteArray& line : lines)
        rewritten.append(transform(line));
    WriteFileAtomically(TfrmOptions::SettingsFileName(), JoinSettingsLines(rewritten));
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
    if (QFileInfo::exists(SettingsFileName())) {
        DecryptIniFile();
        SetParameters();
    }
    GetOptions();
}

void TfrmOptions::FormDestroy()
{
    // A destructor cannot pass the failure on, so it is reported here.
    try {
        SaveOptions();
        CryptIniFile();
    } catch (const EFileError& error) {
        Dialogs().MessageBox(error.Message(), TMsgIcon::Error, TMsgButtons::Ok);
    }
}

void TfrmOptions::SetParameters()
{
    const TIniDocument ini(ReadPlainLines(SettingsFileName()));
    for (const TSettingKey& key : SettingKeys())
        key.Read(ProgramSettings, ini.Value(OptionsSection, key.Name));
}

void TfrmOptions::SaveOptions()
{
    TIniDocument ini(ReadPlainLines(SettingsFileName()));
    for (const TSettingKey& key : SettingKeys())
        ini.SetValue(OptionsSection, key.Name, key.Write(ProgramSettings));
    WriteFileAtomically(SettingsFileName(), JoinSettingsLines(ini.Lines()));
}

void TfrmOptions::DecryptIniFile()
{
    if (!QFileInfo::exists(SettingsFileName()))
        return;
    RewriteLines(SplitSettingsLines(ReadWholeFile(SettingsFileName())), UnCryptString);
}

void TfrmOptions::CryptIniFile()
{
    RewriteLines(ReadPlainLines(SettingsFileName()), CryptString);
}
