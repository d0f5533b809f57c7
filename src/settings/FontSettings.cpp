#include "FontSettings.h"

#include "ProgramSettings.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace {
QFont MakeFont(const QString& name, int pointSize, int style)
{
    QFont font(name);
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    return font;
}
}

QColor ColorFromSetting(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int SettingFromColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

int WindowTextColorSetting()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    return SettingFromColor(QGuiApplication::palette().color(QPalette::WindowText));
}

QFont ProgramFont()
{
    return MakeFont(ProgramSettings.FontName, ProgramSettings.FontSize, ProgramSettings.FontStyle);
}

QColor ProgramFontColor()
{
    return ColorFromSetting(ProgramSettings.FontColor);
}

QFont ScriptOutputFont()
{
    return MakeFont(ProgramSettings.SFontName, ProgramSettings.SFontSize, ProgramSettings.SFontStyle);
}

QColor ScriptOutputFontColor()
{
    return ColorFromSetting(ProgramSettings.SFontColor);
}

void ApplyFont(QWidget* widget, const QFont& font, const QColor& color)
{
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}
