#include "ImportScripts.h"

#include "app/Main.h"
#include "app/NewProject.h"
#include "coordinator/Mediator.h"
#include "project/ImportScriptFiles.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "settings/AtomicFile.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"
#include "widgets/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

namespace {
// Holds the tree's painting back while nodes are added; brackets nest.
class TTreeUpdateBracket
{
public:
    explicit TTreeUpdateBracket(QWidget* tree)
        : Tree(tree), WasEnabled(tree->updatesEnabled())
    {
        Tree->setUpdatesEnabled(false);
    }
    ~TTreeUpdateBracket()
    {
        if (WasEnabled)
            Tree->setUpdatesEnabled(true);
    }
    TTreeUpdateBracket(const TTreeUpdateBracket&) = delete;
    TTreeUpdateBracket& operator=(const TTreeUpdateBracket&) = delete;

private:
    QWidget* Tree;
    bool WasEnabled;
};

// The last node in tree order: the deepest last child, or none in an empty tree.
TQueryNode* LastNode(const TQueryTreeModel* nodes)
{
    TQueryNode* node = nodes->Root();
    while (node->HasChildren())
        node = node->Child(node->ChildCount() - 1);
    return node == nodes->Root() ? nullptr : node;
}

QRadioButton* AddRadio(QGroupBox* group, const QString& caption)
{
    auto* radio = new QRadioButton(caption, group);
    group->layout()->addWidget(radio);
    return radio;
}
}

TImportScripts::TImportScripts(QWidget* owner, TMediator* mediator)
    : QDialog(owner), Coordinator(mediator)
{
    setWindowTitle("Import Scripts");
    setModal(true);

    rgSource = new QGroupBox("Source", this);
    rgSource->setLayout(new QVBoxLayout);
    rbImportFiles = AddRadio(rgSource, "Import One or Many Sripts");
    rbImportDirectory = AddRadio(rgSource, "Import Directory");
    rbImportFiles->setChecked(true);

    rgDestination = new QGroupBox("Destination", this);
    rgDestination->setLayout(new QVBoxLayout);
    rbAppend = AddRadio(rgDestination, "Append to the Project");
    rbNewProject = AddRadio(rgDestination, "Import into the New Project");
    rbAppend->setChecked(true);

    Button1 = new QPushButton("&Import", this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TImportScripts::Button1Click);
    btnCancel = new QPushButton("&Cancel", this);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    BitBtn2 = new QPushButton("&Help", this);
    connect(BitBtn2, &QPushButton::clicked, this, [] { ShowHelpTopic("Import_Scripts"); });

    auto* groups = new QHBoxLayout;
    groups->addWidget(rgSource);
    groups->addWidget(rgDestination);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(groups);
    layout->addLayout(buttons);
}

namespace {
// The folder the user last imported from, in this run of the program.
QString LastImportFolder;

// The choosers start where the user last imported from, else in the projects' folder when it
// exists, else in the home folder: never in a folder that is not there.
QString ImportStartFolder()
{
    for (const QString& folder : {LastImportFolder, ProgramSettings.DefaultProjectDir})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}
}

void TImportScripts::Button1Click()
{
    // A file that cannot be read ends the import; what was imported before it stays.
    try {
        bool imported = true;
        if (rbImportDirectory->isChecked()) {
            const QString folder = Dialogs().FolderName("Import Directory", ImportStartFolder());
            if (!folder.isEmpty()) {
                LastImportFolder = folder;
                imported = ImportChosenDirectory(folder);
            }
        } else {
            TFileDialogRequest request;
            request.Caption = "Import Scripts";
            request.Directory = ImportStartFolder();
            request.Filter = "SQL scripts(*.sql);;All files(*)";
            const QStringList files = Dialogs().OpenFileNames(request);
            if (!files.isEmpty()) {
                LastImportFolder = QFileInfo(files.first()).absolutePath();
                imported = ImportChosenFiles(files);
            }
        }
        if (!imported)
            return;
    } catch (const EFileError& error) {
        Coordinator->UpdateControls();
        Dialogs().MessageBox(error.Message(), TMsgIcon::Error, TMsgButtons::Ok);
        return;
    }
    Coordinator->UpdateControls();
}

bool TImportScripts::StartNewProject()
{
    if (!NewProjectCommand(*Coordinator->MainForm))
        return false;
    // The starter query goes; its group receives the files of a file import.
    TQueryTreeModel* nodes = Coordinator->QueryTree->Model();
    if (TQueryNode* starterQuery = LastNode(nodes))
        nodes->DeleteNode(starterQuery);
    return true;
}

bool TImportScripts::ImportChosenDirectory(const QString& chosen)
{
    if (rbNewProject->isChecked() && !StartNewProject())
        return false;
    const QString folder = QDir::cleanPath(chosen);
    TTree* tree = Coordinator->QueryTree;
    TQueryTreeModel* nodes = tree->Model();
    TQueryNode* folderNode = nullptr;
    {
        TTreeUpdateBracket bracket(tree);
        if (rbNewProject->isChecked() && nodes->FirstNode())
            nodes->DeleteNode(nodes->FirstNode());
        Coordinator->Project->Modified = true;
        // A root folder ("/") has an empty name.
        folderNode = nodes->AddNode(nullptr, std::make_unique<TBasicNodeData>(QFileInfo(folder).fileName(), 0));
    }
    const auto expandFolder = qScopeGuard([&] { tree->ExpandNode(folderNode); });
    ImportDirectory(folder, folderNode);
    Coordinator->Project->Modified = true;
    reject();
    return true;
}

bool TImportScripts::ImportChosenFiles(const QStringList& files)
{
    if (rbNewProject->isChecked() && !StartNewProject())
        return false;
    ImportFileList(files);
    Coordinator->Project->Modified = true;
    reject();
    return true;
}

TQueryNode* TImportScripts::AddQueryNode(TQueryNode* parent, const QString& name, const QString& path)
{
    // Read before the node is added, so a file that fails leaves no empty query behind.
    auto data = std::make_unique<TBasicNodeData>(name, 1);
    data->SqlText = ReadScriptFile(path);
    return Coordinator->QueryTree->Model()->AddNode(parent, std::move(data));
}

void TImportScripts::ImportFileList(const QStringList& files)
{
    TTree* tree = Coordinator->QueryTree;
    TQueryTreeModel* nodes = tree->Model();
    TTreeUpdateBracket bracket(tree);
    TQueryNode* last = LastNode(nodes);
    TQueryNode* parent = last && last == nodes->FirstNode() ? last : nullptr;
    // A lone query receiving files becomes a group the way a drop makes it one: its own text
    // moves into a first child instead of being hidden under the files.
    if (parent && !parent->HasChildren())
        tree->TurnQueryIntoGroup(parent, false);
    const auto expandParent = qScopeGuard([&] {
        if (parent)
            tree->ExpandNode(parent);
    });
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        Coordinator->Project->Modified = true;
        AddQueryNode(parent, ScriptQueryName(QFileInfo(files[i]).fileName()), files[i]);
    }
}

// What a folder import carries from folder to folder.
struct TImportScripts::TFolderWalk
{
    QSet<QString> Visited; // canonical paths of the folders taken so far
    QString TooDeep;       // the first folder whose content would nest past the tree's limit
    int Scripts = 0;
    QProgressDialog* Progress = nullptr;
};

void TImportScripts::ImportDirectory(const QString& path, TQueryNode* parent)
{
    QProgressDialog progress(this);
    progress.setWindowTitle("Import Scripts");
    progress.setCancelButtonText("&Cancel");
    progress.setRange(0, 0);
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumWidth(420);
    progress.show();
    TFolderWalk walk;
    walk.Progress = &progress;
    ImportFolderContent(path, parent, walk);
    progress.close();
    if (!walk.TooDeep.isEmpty())
        Dialogs().MessageBox(TreeDepthLimitMessage() + " The content of " + walk.TooDeep + " was not imported.",
                             TMsgIcon::Warning, TMsgButtons::Ok);
}

bool TImportScripts::ImportFolderContent(const QString& path, TQueryNode* parent, TFolderWalk& walk)
{
    const QFileInfo folder(path);
    if (!folder.isReadable())
        throw EFileError("Cannot open folder " + path + ". Permission denied");
    walk.Visited.insert(folder.canonicalFilePath());
    // The progress window gets its events here, and with them the click on Cancel.
    const QFontMetrics metrics(walk.Progress->font());
    walk.Progress->setLabelText(QStringLiteral("%1\n%2 scripts imported")
                                    .arg(metrics.elidedText(path, Qt::ElideMiddle, 400))
                                    .arg(walk.Scripts));
    QCoreApplication::processEvents();
    if (walk.Progress->wasCanceled())
        return false;

    TTree* tree = Coordinator->QueryTree;
    TQueryTreeModel* nodes = tree->Model();
    TTreeUpdateBracket bracket(tree);
    // Sorted by name, ignoring case, so every file system gives the same tree; hidden and
    // system entries are included.
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const bool isScript = entry.isFile() && IsScriptFileName(entry.fileName());
        // Anything else (other files, pipes, devices, dangling links) is not a script. A folder
        // reached again through a link, a link back to an enclosing folder among them, is not
        // taken twice: links could otherwise multiply one folder without end.
        if (!(entry.isDir() || isScript) || (entry.isDir() && walk.Visited.contains(entry.canonicalFilePath())))
            continue;
        if (!TQueryTreeModel::FitsUnder(parent, 1)) {
            if (walk.TooDeep.isEmpty())
                walk.TooDeep = path;
            break;
        }
        Coordinator->Project->Modified = true;
        if (entry.isDir()) {
            TQueryNode* subfolder = nodes->AddNode(parent, std::make_unique<TBasicNodeData>(entry.fileName(), 2));
            if (!ImportFolderContent(entry.filePath(), subfolder, walk))
                return false;
        } else {
            AddQueryNode(parent, ScriptQueryName(entry.fileName()), entry.filePath());
            ++walk.Scripts;
        }
    }
    return true;
}
