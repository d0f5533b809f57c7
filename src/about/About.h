// The About window: the program's name, its version as the build gives it, a link to the
// program's web site and OK.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The version as the About window shows it: major and minor joined by a dot, followed directly
// by the release number (1, 2 and 3 give "1.23").
QString ProgramVersionText(int major, int minor, int release);
// The version of this build.
QString ProgramVersion();
// The program's web address, from the build.
QString ProgramHomePage();

class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* lblProgramName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblWebLink = nullptr;
    QPushButton* btnOk = nullptr;
};
