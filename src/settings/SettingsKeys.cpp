#include "SettingsKeys.h"

#include "FontSettings.h"
#include "ProgramSettings.h"

#include <algorithm>

namespace {
// The font dialog's default character set.
constexpr int DefaultCharset = 1;

std::optional<int> ParseInteger(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

TSettingKey BoolKey(const QString& name, bool TProgramSettings::*field, bool fallback)
{
    return {name,
            [=](TProgramSettings& s, const std::optional<QString>& text) {
                s.*field = ParseInteger(text).value_or(fallback ? 1 : 0) != 0;
            },
            [=](const TProgramSettings& s) { return QString(s.*field ? "1" : "0"); }};
}

TSettingKey IntKey(const QString& name, int TProgramSettings::*field, std::function<int()> fallback)
{
    return {name,
            [=](TProgramSettings& s, const std::optional<QString>& text) {
                const std::optional<int> value = ParseInteger(text);
                s.*field = value ? *value : fallback();
            },
            [=](const TProgramSettings& s) { return QString::number(s.*field); }};
}

TSettingKey IntKey(const QString& name, int TProgramSettings::*field, int fallback)
{
    return IntKey(name, field, [fallback] { return fallback; });
}

// Character sets are kept as read; a value outside 0..255 is clamped when written.
TSettingKey CharsetKey(const QString& name, int TProgramSettings::*field)
{
    TSettingKey key = IntKey(name, field, DefaultCharset);
    key.Write = [=](const TProgramSettings& s) { return QString::number(std::clamp(s.*field, 0, 255)); };
    return key;
}

TSettingKey StringKey(const QString& name, QString TProgramSettings::*field, const QString& fallback)
{
    return {name,
            [=](TProgramSettings& s, const std::optional<QString>& text) { s.*field = text.value_or(fallback); },
            [=](const TProgramSettings& s) { return s.*field; }};
}

// One flag of a font style set: set only when its key holds exactly the flag's word.
TSettingKey StyleKey(const QString& name, int TProgramSettings::*field, int flag, const QString& word)
{
    return {name,
            [=](TProgramSettings& s, const std::optional<QString>& text) {
                s.*field = text == word ? (s.*field | flag) : (s.*field & ~flag);
            },
            [=](const TProgramSettings& s) { return (s.*field & flag) ? word : QString(); }};
}

QList<TSettingKey> FontKeys(const QString& prefix, QString TProgramSettings::*name, int TProgramSettings::*size,
                            int TProgramSettings::*charset, int TProgramSettings::*color, int TProgramSettings::*style)
{
    return {StringKey(prefix + "FontName", name, prefix.isEmpty() ? "Arial" : "Courier New"),
            IntKey(prefix + "FontSize", size, 8),
            CharsetKey(prefix + "FontCharset", charset),
            IntKey(prefix + "FontColor", color, WindowTextColorSetting),
            StyleKey(prefix + "FontStyle1", style, fsBold, "fsBold"),
            StyleKey(prefix + "FontStyle2", style, fsItalic, "fsItalic"),
            StyleKey(prefix + "FontStyle3", style, fsUnderline, "fsUnderline"),
            StyleKey(prefix + "FontStyle4", style, fsStrikeOut, "fsStrikeOut")};
}

QList<TSettingKey> BuildKeys()
{
    using S = TProgramSettings;
    QList<TSettingKey> keys = {
        BoolKey("ShowOraHome", &S::ShowOraHome, false),
        StringKey("OraHome", &S::OraHome, "Work Station default"),
        BoolKey("AutoCommit", &S::AutoCommit, false),
        BoolKey("RollbackOnExit", &S::RollbackOnExit, false),
        BoolKey("PromptForCommit", &S::PromptForCommit, false),
        BoolKey("SavePassword", &S::SavePassword, false),
        IntKey("MaxFetchRecords", &S::MaxFetchRecords, 500),
        IntKey("MaxColumnWidth", &S::MaxColumnWidth, 50),
        BoolKey("FetchAll", &S::FetchAll, false),
        StringKey("SpoolDir", &S::SpoolDir, QString()),
        BoolKey("ShowSQLInScript", &S::ShowSQLInScript, false),
        BoolKey("OpenLastProject", &S::OpenLastProject, false),
        StringKey("DefaultProjectDir", &S::DefaultProjectDir, QString()),
        BoolKey("MakeProjectBackupOnSave", &S::MakeProjectBackupOnSave, false),
        BoolKey("ShowPopup", &S::ShowPopup, true),
        IntKey("PopupDelay", &S::PopupDelay, 500),
        StringKey("LastProject", &S::LastProject, QString()),
    };
    keys += FontKeys("", &S::FontName, &S::FontSize, &S::FontCharset, &S::FontColor, &S::FontStyle);
    keys += FontKeys("S", &S::SFontName, &S::SFontSize, &S::SFontCharset, &S::SFontColor, &S::SFontStyle);
    keys += {
        IntKey("Panel2Width", &S::Panel2Width, 201),
        IntKey("SessionTreeHeight", &S::SessionTreeHeight, 190),
        IntKey("GridHeight", &S::GridHeight, 300),
        IntKey("WindowHeight", &S::WindowHeight, 400),
        IntKey("WindowWidth", &S::WindowWidth, 600),
        IntKey("WindowLeft", &S::WindowLeft, 0),
        IntKey("WindowTop", &S::WindowTop, 0),
        BoolKey("WindowMaximized", &S::WindowMaximized, true),
        IntKey("PasswdHist", &S::PasswdHist, 10),
        BoolKey("ShowNoClientWarning", &S::ShowNoClientWarning, true),
        IntKey("HistoryDays", &S::HistoryDays, 90),
        IntKey("HistoryRows", &S::HistoryRows, 100000),
    };
    return keys;
}
}

const QList<TSettingKey>& SettingKeys()
{
    static const QList<TSettingKey> keys = BuildKeys();
    return keys;
}
