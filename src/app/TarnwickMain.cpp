// Process entry: the application object, the main window and the message loop.
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return app.exec();
}
