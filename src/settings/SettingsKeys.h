// The keys of the settings file in their written order, each knowing how to read its text
// (with the fallback for a missing or malformed value) and how to write its value.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct TProgramSettings;

struct TSettingKey
{
    QString Name;
    std::function<void(TProgramSettings&, const std::optional<QString>&)> Read;
    std::function<QString(const TProgramSettings&)> Write;
};

const QList<TSettingKey>& SettingKeys();
