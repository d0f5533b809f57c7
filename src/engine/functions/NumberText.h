// Numbers as Oracle writes them when it turns them into text: shortest form, no trailing
// zeros, no leading zero before the decimal point (0.5 is ".5").
#pragma once

#include <QString>

QString NumberToText(double value);
// The same with the session's decimal character in place of the point.
QString NumberToText(double value, QChar decimal);
