// The Oracle homes installed on this machine: the folders holding an Oracle client library
// (libclntsh), found where installations put them on Linux, and the process-wide choice of the
// home whose library the client driver loads.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TOracleHome
{
    QString Name;        // the home's folder, as the user sees it in the lists
    QString LibraryPath; // the client library file inside it
};

// Where homes are looked for, in this order; FromEnvironment reads the machine's places.
struct TOracleHomeSearch
{
    QString OracleHome;           // $ORACLE_HOME: its lib folder, or the folder itself
    QString OratabFile;           // "SID:HOME:flag" lines, as /etc/oratab
    QStringList ClientPatterns;   // Instant Client folders, "*" matching one path element
    QString LibraryPath;          // $LD_LIBRARY_PATH: the folders that hold the library
    static TOracleHomeSearch FromEnvironment();
};

QList<TOracleHome> FindOracleHomes(const TOracleHomeSearch& search);

// The installed homes by the process-wide search, which is the machine's places unless a
// test replaced it.
QList<TOracleHome> InstalledOracleHomes();
void SetOracleHomeSearch(const TOracleHomeSearch& search);

// The selected home name. A name that matches no installed home leaves the choice to the
// default home (the first one found); an empty name is replaced by the default home's name
// when the library is loaded.
QString OracleHomeName();
void SetOracleHomeName(const QString& name);
