// The two fonts of the settings (program font and script output font) as Qt fonts and colours.
// Colours are kept as the file holds them, 0x00BBGGRR; character sets are kept and written
// back but not applied, since Qt selects glyphs by script itself.
#pragma once

#include <QColor>
#include <QFont>

QColor ColorFromSetting(int value);
int SettingFromColor(const QColor& color);
int WindowTextColorSetting();

QFont ProgramFont();
QColor ProgramFontColor();
QFont ScriptOutputFont();
QColor ScriptOutputFontColor();

// Applies a font and its colour to a widget (the colour through its text palette roles).
class QWidget;
void ApplyFont(QWidget* widget, const QFont& font, const QColor& color);
