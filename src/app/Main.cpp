#include "Main.h"

#include "app/DictionaryActions.h"
#include "app/MenuShortcuts.h"
#include "browser/ObjectBrowser.h"
#include "coordinator/Mediator.h"
#include "execution/QueryHistory.h"
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleClient.h"
#include "oracle/OracleSession.h"
#include "project/Project.h"
#include "project/SQueueTree.h"
#include "project/Tree.h"
#include "settings/FontSettings.h"
#include "settings/Options.h"
#include "settings/ProgramDir.h"
#include "settings/ProgramSettings.h"
#include "widgets/CollapsibleSplitter.h"
#include "widgets/DialogService.h"
#include "widgets/ScreenFit.h"
#include "widgets/StatusHeader.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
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
    CreateFileMenu();
    CreateEditMenu();
    CreateViewMenu();
    CreateTabsMenu();
    CreateRunMenu();
    CreateTreeMenu();
    CreateGridMenu();
    CreateToolsAndHelpMenus();
    CreateToolBar();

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
    CreateObjectBrowser(TreeSplitter);
    leftLayout->addWidget(LeftTabs);

    StatusBar = new TStatusHeader(1, central);
    StatusBar->setEnabled(false);
    centralLayout->addWidget(cxSplitter1, 1);
    centralLayout->addWidget(StatusBar);
    setCentralWidget(central);
}

void TForm1::CreateWorkspace()
{
    Pages = new TPC(Panel1);
    Pages->SetCoordinator(Mediator);
    Panel1->layout()->addWidget(Pages);

    SessionTree = new TSQueueTree(SessionTreePanel);
    SessionTreePanel->layout()->addWidget(SessionTree);
    Mediator->AttachSessionTree(SessionTree);
    Mediator->ObjectBrowser = ObjectBrowser;

    QueryTree = new TTree(QueryTreePanel);
    QueryTree->SetCoordinator(Mediator);
    QueryTreePanel->layout()->addWidget(QueryTree);

    Mediator->AttachQueryTree(QueryTree);
    Mediator->AttachPages(Pages);
}

void TForm1::FormCreate()
{
    FirstActivation = true;

    ProgramSettings.SpoolDir = ProgramDir() + "Spools";
    ProgramSettings.DefaultProjectDir = ProgramDir() + "Projects";
    SetEmbeddedDatabaseFolder(ProgramDir() + "Databases");
    {
        TfrmOptions loadAndWriteBack(this);
    }

    const bool themesActive = TMediator::ThemesActive();
    ApplyWindowSettings();

    // One coordinator per process; a later main window (as in tests) starts with a fresh one.
    delete Mediator;
    Mediator = new TMediator();
    Mediator->AttachMainForm(this);
    Mediator->DictionaryDone = false;
    Mediator->ReportConnectionLoss = false;
    Mediator->LastShownPageIndex = -1;

    Project = new TProject(Mediator);
    MainSession = std::make_unique<TOracleSession>();
    MainSession->SetThreadSafe(true);
    MainSession->SetAutoCommit(ProgramSettings.AutoCommit);
    MainSession->SetRollbackOnDisconnect(ProgramSettings.RollbackOnExit);
    Project->Session = MainSession.get();
    Mediator->AttachProject(Project);

    CreateWorkspace();
    CreateHistoryPanel();
    CreatePagePopupMenu();
    CreateTreePopupMenu();
    CreateFindDialogs();
    connect(Pages, &QTabWidget::currentChanged, this, &TForm1::PageControlonChange);
    // The menus' rules read the workspace, so the shortcuts are served from here on.
    Shortcuts = new TMenuShortcuts(this);
    Shortcuts->AddMenu(Fi1, [this] { Fi1Click(); });
    Shortcuts->AddMenu(Edit2, [this] { Edit1Click(); }, {mmCopyRows});
    Shortcuts->AddMenu(mmTab, [this] { mmTabClick(); });
    Shortcuts->AddMenu(mmRun, [this] { mmRunClick(); });
    Shortcuts->AddMenu(ree1, [this] { ree1Click(); });
    Shortcuts->AddMenu(Grid1, [this] { Grid1Click(); });
    Shortcuts->AddMenu(ools1, [] {});
    Shortcuts->AddMenu(Help2, [] {});
    CreateDictionaryActions(*this);
    CanClose = false;
    Exiting = false;

    QueryTree->CreateStarterTree();
    ApplyFont(QueryTree, ProgramFont(), ProgramFontColor());
    Project->CreatePreviewTab();
    QueryTree->OpenFocusedQuery(false);

    Project->FileName = "Untitled.opr";
    Project->Modified = false;
    SetProjectCaption();

    StatusBarNative = themesActive;
    StatusBar->SetFlat(themesActive);
}

// The saved bounds come from a file anyone can edit; they are fitted into the screen they name
// (else the primary one), never larger than its free area.
void TForm1::ApplyWindowSettings()
{
    const QPoint savedTopLeft(ProgramSettings.WindowLeft, ProgramSettings.WindowTop);
    const QScreen* screen = QGuiApplication::screenAt(savedTopLeft);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect bounds = FitIntoArea(ProgramSettings.WindowLeft, ProgramSettings.WindowTop, ProgramSettings.WindowWidth,
                                     ProgramSettings.WindowHeight, screen->availableGeometry());
    // Left and top place the window's frame, so that a window saved at the top of the screen
    // shows its title bar; width and height are its inside.
    resize(bounds.size());
    move(bounds.topLeft());
    // A window to be maximised is shown so from the start: maximised only at its first
    // activation, it still had its small size when the first dialogs were placed over it.
    if (ProgramSettings.WindowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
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

    // Without an Oracle client the embedded databases still work, so Login stays enabled.
    NoOracleClient = false;
    if (!TOracleClient::LoadLibrary()) {
        NoOracleClient = true;
        if (ProgramSettings.ShowNoClientWarning) {
            bool dontShowAgain = false;
            Dialogs().MessageBoxWithCheck("To use Tarnwick you must install Oracle client before.\r"
                                          "Until then only embedded databases are available.",
                                          TMsgIcon::Warning, TMsgButtons::Ok, "Do not show this again", dontShowAgain);
            if (dontShowAgain) {
                TfrmOptions store(this);
                ProgramSettings.ShowNoClientWarning = false;
            }
        }
    }
    TOracleClient::ReleaseLibrary();

    if (!CommandLineProject.isEmpty() || !CommandLineScripts.isEmpty())
        OpenCommandLineFiles();
    else if (ProgramSettings.OpenLastProject && ProgramSettings.LastProject != "Untitled.opr")
        OpenLastProject();
    Mediator->UpdateControls();

    // Embedded databases need no client, so the logon is offered either way.
    LogonMain();
    SessionTree->BuildSessionTree(MainSession.get());
    if (MainSession->Connected())
        ObjectBrowser->AddSession(MainSession.get(), -1, TSQueueTree::SessionCaption(*MainSession));
    // The Run buttons follow the logon at once, not at the next change of tab.
    Mediator->UpdateControls();
    Mediator->UpdateTransactionButtons(MainSession.get());
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->FocusEditor();
}

void TForm1::OpenLastProject()
{
    {
        TfrmOptions reread(this);
    }
    Project->FileName = ProgramSettings.LastProject;
    // A damaged project is reported and the start carries on with what could be read.
    try {
        Project->LoadProject();
    } catch (const std::exception& error) {
        Dialogs().MessageBox(QString::fromUtf8(error.what()), TMsgIcon::Error, TMsgButtons::Ok);
    }
    SetProjectCaption();
}

void TForm1::Exit1Click()
{
    exit_form();
}

void TForm1::exit_form()
{
    TCollapsibleSplitter* previewSplitter = Pages->Sheet(0) ? Pages->Sheet(0)->ResultSplitter : nullptr;
    if (previewSplitter)
        previewSplitter->Open();
    const int gridHeight = previewSplitter ? previewSplitter->ControlledSize() : ProgramSettings.GridHeight;
    Exiting = true;

    const TCloseAllResult closed = MyCloseAllPages(true);
    if (!closed.Cancelled && closed.NoTabRunning) {
        const bool projectModified = Project->Modified;
        if (!SaveProjectBeforeExit(closed)) {
            CanClose = false;
            return;
        }
        EndMainSession(projectModified);
        CanClose = true;
        close();
    }
    WriteSettingsBack(gridHeight);
}

// False: the user cancelled the project's save question or its save dialog.
bool TForm1::SaveProjectBeforeExit(const TCloseAllResult& closed)
{
    if (!Project->Modified)
        return true;
    const bool saveAs = Project->FileName == "Untitled.opr";
    if (closed.YesToAll)
        return Mediator->SaveProjectWithPrompts(saveAs, true, false);
    if (closed.NoToAll)
        return true;
    const TMsgAnswer answer =
        Dialogs().MessageBox("Do you want to save the changes to project " + QFileInfo(Project->FileName).fileName() + "?",
                             TMsgIcon::Confirmation, TMsgButtons::YesNoCancel);
    if (answer == TMsgAnswer::Cancel)
        return false;
    if (answer == TMsgAnswer::Yes)
        return Mediator->SaveProjectWithPrompts(saveAs, true, false);
    return true;
}

// The commit question decides the fate of open work; whatever is left after it is rolled back,
// never committed. The main session is not recreated: the window is closing.
void TForm1::EndMainSession(bool projectModified)
{
    if (MainSession && MainSession->Connected()) {
        Mediator->ReportConnectionLoss = false;
        Mediator->PromptCommitBeforeLogoff(MainSession.get(), 1);
        // One interruption at most: a break does not end a transaction, so repeating it while
        // the session reports one could go on for ever.
        if (projectModified)
            TMediator::InterruptBeforeLogoff(MainSession.get());
        MainSession->RollbackAndLogOff();
    }
    Project->Session = nullptr;
    MainSession.reset();
}

void TForm1::WriteSettingsBack(int gridHeight)
{
    TfrmOptions options(this);
    ProgramSettings.LastProject = Project->FileName;
    ProgramSettings.GridHeight = gridHeight;
    cxSplitter1->Open();
    ProgramSettings.Panel2Width = cxSplitter1->ControlledSize();
    TreeSplitter->Open();
    ProgramSettings.SessionTreeHeight = TreeSplitter->ControlledSize();
    ProgramSettings.WindowMaximized = isMaximized();
    const QRect bounds = isMaximized() ? normalGeometry() : geometry();
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    ProgramSettings.WindowLeft = bounds.left() - frameOffset.x();
    ProgramSettings.WindowTop = bounds.top() - frameOffset.y();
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
    // Tabs that go with the window must not reach back into it or into the project.
    if (Mediator && Mediator->MainForm == this) {
        Mediator->AttachMainForm(nullptr);
        Mediator->AttachProject(nullptr);
        Mediator->AttachHistory(nullptr);
    }
    delete Project;
    Project = nullptr;
}
