// The Import Scripts dialog: several script files, or a folder tree of ".sql" and ".txt" files,
// become queries of the query tree, appended to the current project or in a new one. A folder
// import mirrors the subfolders as group nodes.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QGroupBox;
class QPushButton;
class QRadioButton;
class TMediator;
class TQueryNode;

class TImportScripts : public QDialog
{
    Q_OBJECT

public:
    TImportScripts(QWidget* owner, TMediator* mediator);

    // The whole import, as the Import button runs it.
    void Button1Click();
    // One query per file, taken from the last file of the list to the first, inside the tree's
    // only node when it has exactly one, else at the top level.
    void ImportFileList(const QStringList& files);
    // The folder's subfolders and script files under parent, recursively, each real folder
    // once however many links lead to it, with a progress window whose Cancel stops the walk.
    // What lies deeper than the tree can hold is left out, and the user is told.
    void ImportDirectory(const QString& path, TQueryNode* parent);

    QGroupBox* rgSource = nullptr;
    QRadioButton* rbImportFiles = nullptr;
    QRadioButton* rbImportDirectory = nullptr;
    QGroupBox* rgDestination = nullptr;
    QRadioButton* rbAppend = nullptr;
    QRadioButton* rbNewProject = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* BitBtn2 = nullptr; // Help: the import's page of the user guide

private:
    // False when the import into a new project stopped because the new project was not set up.
    bool ImportChosenDirectory(const QString& folder);
    bool ImportChosenFiles(const QStringList& files);
    // False when the new project was not set up; the import then stops.
    bool StartNewProject();
    TQueryNode* AddQueryNode(TQueryNode* parent, const QString& name, const QString& path);
    struct TFolderWalk;
    // False when the user cancelled the walk.
    bool ImportFolderContent(const QString& path, TQueryNode* parent, TFolderWalk& walk);

    TMediator* Coordinator;
};
