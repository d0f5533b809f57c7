#include "Application.h"

#include "widgets/DialogService.h"

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    }
    return false;
}

void TApplication::ShowException(const std::exception& error)
{
    Dialogs().MessageBox(QString::fromUtf8(error.what()), TMsgIcon::Error, TMsgButtons::Ok);
}
