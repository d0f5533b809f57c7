// The help window: the user guide's HTML pages, shipped in the program's resources, in a browser
// window of their own that stays open beside the main window.
#pragma once

#include <QWidget>

class QTextBrowser;

class TfrmHelp : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmHelp(QWidget* parent = nullptr);

    // Shows the page of a topic ("Option_window", "Import_Scripts", ...); an unknown topic shows
    // the contents, so a missing page never leaves the user with an empty window.
    void ShowTopic(const QString& topic);
    QTextBrowser* Browser() const { return Pages; }

private:
    QTextBrowser* Pages;
};

// The topic that opens the guide's table of contents.
inline constexpr const char* HelpContentsTopic = "Contents";

// Opens the one help window of the program at a topic, creating it on first use.
TfrmHelp* ShowHelpTopic(const QString& topic);
