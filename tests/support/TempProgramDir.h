// A temporary program directory for one test: settings, databases and spools land in it and
// vanish with it.
#pragma once

#include <QString>
#include <QTemporaryDir>

class TTempProgramDir
{
public:
    TTempProgramDir();
    ~TTempProgramDir();

    QString Path() const; // with a trailing separator, like the program directory
    QString FilePath(const QString& name) const;

private:
    QTemporaryDir Dir;
    QString PreviousProgramDir;
};
