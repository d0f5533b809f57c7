#include "Main.h"

#include "coordinator/Mediator.h"
#include "oracle/OracleClient.h"
#include "project/Project.h"
#include "settings/Options.h"
#include "settings/ProgramDir.h"
#include "settings/ProgramSettings.h"
#include "widgets/CollapsibleSplitter.h"
#include "widgets/DialogService.h"
#include "widgets/StatusHeader.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QVBoxLayout>

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle("Tarnwick");
    resize(734, 563);
    CreateDesignComponents();
    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::CreateDesignComponents()
{
    Fi1 = menuBar()->addMenu("&File");
    mmLogin = Fi1->addAction("Log&in");
    mmLogin->setShortcut(QKeySequence("Ctrl+L"));
    Fi1->addSeparator();
    Exit1 = Fi1->addAction("Exit");
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);

    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);

    cxSplitter1 = new TCollapsibleSplitter(Qt::Horizontal, 0, central);
    Panel2 = new QWidget(cxSplitter1);
    Panel1 = new QWidget(cxSplitter1);
    cxSplitter1->addWidget(Panel2);
    cxSplitter1->addWidget(Panel1);
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
    auto* rightLayout = new QVBoxLayout(Panel1);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    auto* leftLayout = new QVBoxLayout(Panel2);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    TreeSplitter = new TCollapsibleSplitter(Qt::Vertical, 1, Panel2);
    QueryTreePanel = new QWidget(TreeSplitter);
    SessionTreePanel = new QWidget(TreeSplitter);
    for (QWidget* area : {QueryTreePanel, SessionTreePanel}) {
        auto* areaLayout = new QVBoxLayout(area);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        TreeSplitter->addWidget(area);
    }
    TreeSplitter->setStretchFactor(0, 1);
    TreeSplitter->setStretchFactor(1, 0);
    leftLayout->addWidget(TreeSplitter);

    StatusBar = new TStatusHeader(1, central);
    StatusBar->setEnabled(false);
    centralLayout->addWidget(cxSplitter1, 1);
    centralLayout->addWidget(StatusBar);
    setCentralWidget(central);
}

void TForm1::FormCreate()
{
    FirstActivation = true;

    ProgramSettings.SpoolDir = ProgramDir() + "Spools";
    ProgramSettings.DefaultProjectDir = ProgramDir() + "Projects";
    {
        TfrmOptions loadAndWriteBack(this);
    }

    const bool themesActive = TMediator::ThemesActive();
    ApplyWindowSettings();

    Mediator = new TMediator();
    Mediator->AttachMainForm(this);
    Mediator->DictionaryDone = false;
    Mediator->ReportConnectionLoss = false;
    Mediator->LastShownPageIndex = -1;

    Project = new TProject(Mediator);
    Mediator->AttachProject(Project);

    CanClose = false;
    Exiting = false;

    Project->FileName = "Untitled.opr";
    Project->Modified = false;
    SetProjectCaption();

    StatusBarNative = themesActive;
    StatusBar->SetFlat(themesActive);
}

void TForm1::ApplyWindowSettings()
{
    setGeometry(ProgramSettings.WindowLeft, ProgramSettings.WindowTop, ProgramSettings.WindowWidth,
                ProgramSettings.WindowHeight);
    cxSplitter1->SetControlledSize(ProgramSettings.Panel2Width);
    TreeSplitter->SetControlledSize(ProgramSettings.SessionTreeHeight);
}

void TForm1::SetProjectCaption()
{
    const QString title = Mediator->WindowTitle();
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(title);
    setWindowTitle(title);
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm1::FormActivate()
{
    if (!FirstActivation)
        return;
    // Cleared before maximising: showing the window maximised activates it again.
    FirstActivation = false;
    if (ProgramSettings.WindowMaximized)
        showMaximized();

    NoOracleClient = false;
    if (!TOracleClient::LoadLibrary()) {
        Dialogs().MessageBox("To use Tarnwick you must install Oracle client before.", TMsgIcon::Warning,
                             TMsgButtons::Ok);
        NoOracleClient = true;
    }
    TOracleClient::ReleaseLibrary();

    if (NoOracleClient)
        mmLogin->setEnabled(false);
}

void TForm1::Exit1Click()
{
    exit_form();
}

void TForm1::exit_form()
{
    Exiting = true;
    CanClose = true;
    close();
    WriteSettingsBack();
}

void TForm1::WriteSettingsBack()
{
    TfrmOptions options(this);
    ProgramSettings.LastProject = Project->FileName;
    cxSplitter1->Open();
    ProgramSettings.Panel2Width = cxSplitter1->ControlledSize();
    TreeSplitter->Open();
    ProgramSettings.SessionTreeHeight = TreeSplitter->ControlledSize();
    ProgramSettings.WindowMaximized = isMaximized();
    const QRect bounds = isMaximized() ? normalGeometry() : geometry();
    ProgramSettings.WindowLeft = bounds.left();
    ProgramSettings.WindowTop = bounds.top();
    ProgramSettings.WindowHeight = bounds.height();
    ProgramSettings.WindowWidth = bounds.width();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!CanClose)
        exit_form();
    if (!CanClose)
        event->ignore();
    else
        event->accept();
}

void TForm1::FormDestroy()
{
    delete Project;
    Project = nullptr;
}
