// Process entry: the command line, the application object, the main window and the message loop.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Main.h"
#include "settings/ProgramDir.h"
#include "widgets/DialogService.h"

#include <QFile>
#include <QIcon>
#include <QLocale>

#include <cstdio>

namespace {

constexpr int ExitUsage = 2;

void Print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

QStringList RawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

}

int main(int argc, char** argv)
{
    const TCommandLine commandLine = ParseCommandLine(RawArguments(argc, argv));
    switch (commandLine.Action) {
    case TCommandLine::TAction::ShowHelp:
        Print(stdout, CommandLineUsage());
        return 0;
    case TCommandLine::TAction::ShowVersion:
        Print(stdout, "Tarnwick " TARNWICK_VERSION "\n");
        return 0;
    case TCommandLine::TAction::Refuse:
        Print(stderr, "Tarnwick: " + commandLine.Problem + "\n" + CommandLineSynopsis());
        return ExitUsage;
    case TCommandLine::TAction::Start:
        break;
    }

    TApplication app(argc, argv);
    QApplication::setApplicationName("Tarnwick");
    // The desktop entry and the icon it names, so the window matches its menu entry.
    QGuiApplication::setDesktopFileName(TARNWICK_APP_ID);
    Q_INIT_RESOURCE(ProgramIcon);
    QApplication::setWindowIcon(QIcon::fromTheme(TARNWICK_APP_ID, QIcon(":/icons/" TARNWICK_APP_ID ".svg")));
    // Number and date formats stay fixed while the program runs.
    QLocale::setDefault(QLocale::system());
    qInfo().noquote() << "Tarnwick keeps its settings and data in" << ProgramDir();
    TForm1 mainWindow;
    mainWindow.CommandLineProject = commandLine.ProjectFile;
    mainWindow.CommandLineScripts = commandLine.ScriptFiles;
    SetDialogParent(&mainWindow);
    mainWindow.show();
    return app.exec();
}
