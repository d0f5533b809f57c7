// What script import makes of one file: whether a folder's file is taken, the query name a file
// gives, and the SQL text read from it.
#pragma once

#include <QString>

// A folder's file is imported when its extension is ".sql" or ".txt", in any case.
bool IsScriptFileName(const QString& fileName);
// The file name (without folder) cut before the first occurrence of its extension, the dot
// included: "x.sql.sql" gives "x", and a name without extension gives an empty name.
QString ScriptQueryName(const QString& fileName);
// The whole file as SQL text: up to its first zero byte, read as UTF-8 when valid, else as
// Windows-1252, as project files are. A file that cannot be opened or read throws EFileError.
QString ReadScriptFile(const QString& path);
