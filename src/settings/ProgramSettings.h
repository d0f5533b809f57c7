// The one process-wide record of user preferences. Fields carry the names of their keys in the
// settings file; only the UI thread writes them, worker threads read single words of it.
#pragma once

#include <QString>

// Font style flags as kept in memory; the file holds one key per flag.
enum TFontStyleFlag { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TProgramSettings
{
    bool ShowOraHome = false;
    QString OraHome;
    bool AutoCommit = false;
    bool RollbackOnExit = false;
    bool PromptForCommit = false;
    bool SavePassword = false;
    int MaxFetchRecords = 500;
    int MaxColumnWidth = 50;
    bool FetchAll = true;
    QString SpoolDir;
    bool ShowSQLInScript = false;
    bool OpenLastProject = false;
    QString DefaultProjectDir;
    bool MakeProjectBackupOnSave = true;
    bool ShowPopup = true;
    int PopupDelay = 500;
    QString LastProject;
    QString FontName = "Arial";
    int FontSize = 8;
    int FontCharset = 0;
    int FontColor = 0; // 0x00BBGGRR
    int FontStyle = 0; // TFontStyleFlag bits
    QString SFontName = "Courier New";
    int SFontSize = 8;
    int SFontCharset = 0;
    int SFontColor = 0;
    int SFontStyle = 0;
    int Panel2Width = 201;
    int SessionTreeHeight = 190;
    int GridHeight = 300;
    int WindowHeight = 400;
    int WindowWidth = 600;
    int WindowLeft = 0;
    int WindowTop = 0;
    bool WindowMaximized = true;
    int PasswdHist = 10;
    // Off once the user asked not to be warned again that no Oracle client is installed.
    bool ShowNoClientWarning = true;
    // The query history keeps runs of the last HistoryDays days, at most HistoryRows of them.
    int HistoryDays = 90;
    int HistoryRows = 100000;
};

extern TProgramSettings ProgramSettings;
