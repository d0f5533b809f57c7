// The main window: builds every central object at start-up, does the first-activation work and
// runs the exit sequence that asks its questions and writes the settings back.
#pragma once

#include <QMainWindow>

class QAction;
class QMenu;
class TCollapsibleSplitter;
class TProject;
class TStatusHeader;

class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void FormActivate();
    void exit_form();
    void Exit1Click();

    // Design components.
    QWidget* Panel2 = nullptr;         // left panel: query tree above the session tree
    QWidget* Panel1 = nullptr;         // right panel: the tab container
    TCollapsibleSplitter* cxSplitter1 = nullptr;
    TCollapsibleSplitter* TreeSplitter = nullptr;
    QWidget* QueryTreePanel = nullptr;   // upper part of Panel2
    QWidget* SessionTreePanel = nullptr; // lower part of Panel2, governed by TreeSplitter
    TStatusHeader* StatusBar = nullptr;
    QMenu* Fi1 = nullptr;
    QAction* mmLogin = nullptr;
    QAction* Exit1 = nullptr;

    // Run-time fields.
    TProject* Project = nullptr;
    bool NoOracleClient = false;
    bool CanClose = false;
    bool FirstActivation = false;
    bool Exiting = false;
    bool StatusBarNative = false;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateDesignComponents();
    void ApplyWindowSettings();
    void SetProjectCaption();
    void WriteSettingsBack();
    void FormDestroy();
};
