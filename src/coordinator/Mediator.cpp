#include "Mediator.h"

#include "project/Project.h"
#include "project/SQueueTree.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>
#include <QTimer>

TMediator* Mediator = nullptr;

TMediator::TMediator()
{
    // The run queue's timer belongs to the application, so it outlives every window.
    QueueTimer = new QTimer(QCoreApplication::instance());
    QueueTimer->setInterval(200);
    QueueTimer->setSingleShot(false);
    QObject::connect(QueueTimer, &QTimer::timeout, QueueTimer, [this] { QueueTimerTick(); });
}

TMediator::~TMediator()
{
    StopAllDictionaryLoads();
    delete QueueTimer;
}

void TMediator::AttachMainForm(TForm1* form)
{
    // The window goes with its sessions: no load may go on reading them.
    if (!form)
        StopAllDictionaryLoads();
    MainForm = form;
}

void TMediator::AttachProject(TProject* project)
{
    Project = project;
}

void TMediator::AttachQueryTree(TTree* tree)
{
    QueryTree = tree;
}

void TMediator::AttachSessionTree(TSQueueTree* tree)
{
    SessionTree = tree;
    // The coordinator outlives its window until the next one starts; a queue left waiting must
    // not tick over the window's tree once it is gone.
    if (tree)
        QObject::connect(tree, &QObject::destroyed, QueueTimer, [this, tree] {
            if (SessionTree == tree) {
                SessionTree = nullptr;
                QueueTimer->stop();
            }
        });
}

void TMediator::AttachPages(TPC* pages)
{
    Pages = pages;
}

void TMediator::AttachHistory(TQueryHistory* history)
{
    History = history;
}

TOracleSession* TMediator::MainSession() const
{
    return Project ? Project->Session : nullptr;
}

// Themes count as active when the application draws with a platform-integrated style rather
// than Qt's plain built-in "Windows" look; the status bar then takes the flat look.
bool TMediator::ThemesActive()
{
    const QStyle* style = QApplication::style();
    return style && style->name().compare("windows", Qt::CaseInsensitive) != 0;
}

QString TMediator::WindowTitle() const
{
    return QFileInfo(Project->FileName).fileName() + " - Tarnwick";
}
