// The application object. Errors of the access layer and of file operations are thrown as
// exceptions from event handlers; they end here and reach the user as an error message.
#pragma once

#include <QApplication>

class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static void ShowException(const std::exception& error);
};
