// Process entry: the application object, the main window and the message loop.
#include "app/Application.h"
#include "app/Main.h"
#include "widgets/DialogService.h"

#include <QLocale>

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    QApplication::setApplicationName("Tarnwick");
    // Number and date formats stay fixed while the program runs.
    QLocale::setDefault(QLocale::system());
    TForm1 mainWindow;
    SetDialogParent(&mainWindow);
    mainWindow.show();
    return app.exec();
}
