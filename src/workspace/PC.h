// The tab container on the right of the main window. Page 0 is the preview tab; query tabs are
// pages 1 and up. Every tab it creates gets a TabId, the only handle other objects keep.
#pragma once

#include <QString>
#include <QTabWidget>

#include <optional>

class TMediator;
class TMyTabSheet;
class TQueryNode;

class TPC : public QTabWidget
{
    Q_OBJECT

public:
    explicit TPC(QWidget* parent = nullptr);

    void SetCoordinator(TMediator* coordinator) { Coordinator = coordinator; }
    TMediator* CoordinatorRef() const { return Coordinator; }

    TMyTabSheet* Sheet(int pageIndex) const;
    TMyTabSheet* ActiveSheet() const;
    // Creates a tab as the last page and activates it.
    TMyTabSheet* AddSheet(const QString& caption);
    // Frees one page and its tab.
    void FreePage(int pageIndex);

    int FindTabById(int tabId) const;
    void CloseAllTabs();
    void OpenTab(int pageIndex, TQueryNode* node, bool newConnection, const std::optional<QString>& sqlText,
                 const QString& name, int& tabId);
    void SetTabImage(int tabId, int imageIndex);
    // A tab after its execution finished: status texts, navigator buttons, describe output.
    void ShowExecutionResult(int tabId, int rowCount, const QString& message, const QString& elapsedText);
    static QString EscapeAmpersands(const QString& caption);
    // After a run (tabId) or for every tab (-1): starts the dictionary loads that a run
    // interrupted, that is those whose session has neither a running nor a finished load.
    void RefreshDictionaries(int tabId);

    int LastTabId = 0;

private:
    void LogOnTabSession(TMyTabSheet* sheet, const QString& name);

    TMediator* Coordinator = nullptr;
};
