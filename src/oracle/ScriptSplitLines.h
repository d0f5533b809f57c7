// Splitting lines the caller gives up, so that each line is freed as soon as its command is made
// and a large script is never held twice (SplitScript keeps the caller's lines).
#pragma once

#include "oracle/ScriptSplitter.h"

QList<TScriptCommandText> SplitScriptLines(QStringList&& lines);
