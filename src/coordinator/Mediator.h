// The coordinator: the one object through which the main window, the project, the trees, the
// tab container, the query tabs, the execution thread's completion and the dictionary loader
// reach each other. Exactly one exists, the global `Mediator`, created at start-up and kept
// until the process ends. Every operation runs on the UI thread.
#pragma once

#include <QString>

class QTimer;
class TForm1;
class TOracleSession;
class TPC;
class TProject;
class TSQueueTree;
class TThreadUpdateDictionary;
class TTree;

class TMediator
{
public:
    TMediator();
    TMediator(const TMediator&) = delete;
    TMediator& operator=(const TMediator&) = delete;

    void AttachMainForm(TForm1* form);
    void AttachProject(TProject* project);
    void AttachQueryTree(TTree* tree);
    void AttachSessionTree(TSQueueTree* tree);
    void AttachPages(TPC* pages);

    TOracleSession* MainSession() const;
    static bool ThemesActive();
    QString WindowTitle() const;

    TSQueueTree* SessionTree = nullptr;
    QTimer* QueueTimer = nullptr;
    TThreadUpdateDictionary* DictionaryThread = nullptr;
    bool ReportConnectionLoss = false;
    bool DictionaryDone = false;
    bool DictionaryRunning = false;
    int DictionaryLoads = 0;
    TForm1* MainForm = nullptr;
    TTree* QueryTree = nullptr;
    TProject* Project = nullptr;
    TPC* Pages = nullptr;
    int LastShownPageIndex = -1;
};

extern TMediator* Mediator;
