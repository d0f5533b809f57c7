// The session tree in the lower part of the left panel: the root "Transaction Queue", one node
// per connected session and, below each session, the run requests of the query tabs on it (the
// executing one first, then the waiting ones in arrival order). The coordinator's run queue
// keeps it; the tree itself only finds, adds and removes nodes.
#pragma once

#include "project/SQueueNode.h"

#include <QIcon>
#include <QList>
#include <QTreeWidget>

class TOracleSession;

// One node of the tree with its payload.
class TSQueueItem : public QTreeWidgetItem
{
public:
    explicit TSQueueItem(const TSQueueNode& node);
    TSQueueNode Node;
    QVariant data(int column, int role) const override;
    // Level 0 the root, 1 a session, 2 a request.
    int Level() const;
};

class TSQueueTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TSQueueTree(QWidget* parent = nullptr);

    // The caption of a session's node: logon user name + "@" + logon database.
    static QString SessionCaption(const TOracleSession& session);

    void BuildSessionTree(const TOracleSession* mainSession);
    void AddSessionNode(const TOracleSession* session, int tabId);
    void RemoveSessionNode(const TOracleSession* session, int tabId);
    // The node of a session with its tab id (-1 for the main session).
    TSQueueItem* FindSessionNode(const TOracleSession* session, int tabId) const;
    TSQueueItem* FindRequestNode(int tabId) const;
    // Appends a waiting request for a tab as the session's last child.
    TSQueueItem* AddRequestNode(TSQueueItem* sessionNode, const QString& name, int tabId);
    // Selects the node and deletes the selection (the node with its children).
    void DeleteNode(TSQueueItem* node);

    TSQueueItem* Root() const;
    QList<TSQueueItem*> SessionNodes() const;
    static TSQueueItem* Item(QTreeWidgetItem* item) { return static_cast<TSQueueItem*>(item); }
    // The image of an index of imglSQ. Drawn once: an icon made afresh at every paint would
    // fill the pixmap cache with copies of itself.
    QIcon Image(int imageIndex) const;

private:
    QList<QIcon> Images;
};
