// Opening the files named on Tarnwick's command line, as a file manager's "Open with" does: the
// project file becomes the project, and each script file a query of it, opened in a tab.
#include "Main.h"

#include "project/BasicNodeData.h"
#include "project/ImportScriptFiles.h"
#include "project/Project.h"
#include "project/QueryTreeModel.h"
#include "project/Tree.h"
#include "widgets/DialogService.h"

#include <QFileInfo>

void TForm1::OpenCommandLineFiles()
{
    // A damaged project, or a script that cannot be read, is reported; the start carries on
    // with what could be read.
    try {
        if (!CommandLineProject.isEmpty()) {
            Project->FileName = CommandLineProject;
            Project->LoadProject();
        }
        for (const QString& script : CommandLineScripts) {
            auto data = std::make_unique<TBasicNodeData>(ScriptQueryName(QFileInfo(script).fileName()), 1);
            data->SqlText = ReadScriptFile(script);
            TQueryNode* query = QueryTree->Model()->AddNode(nullptr, std::move(data));
            Project->Modified = true;
            QueryTree->SelectNode(query);
            QueryTree->OpenFocusedQuery(false);
        }
    } catch (const std::exception& error) {
        Dialogs().MessageBox(QString::fromUtf8(error.what()), TMsgIcon::Error, TMsgButtons::Ok);
    }
    SetProjectCaption();
}
