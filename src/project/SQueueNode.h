// Payload of one session tree node: the root "Transaction Queue", a session (its logon user and
// database) or a run request of a query tab waiting for or holding that session.
#pragma once

#include <QString>

class TOracleSession;

struct TSQueueNode
{
    // The caption is cut to 255 characters; TabId starts at 0 and the node is not busy.
    TSQueueNode(const QString& name, int imageIndex);

    QString Name;
    int ImageIndex = 0; // 0 root, 1 session, 2 waiting request, 3 executing request
    int TabId = 0;      // session: -1 main session, else the owning tab; request: the asking tab
    bool Busy = false;  // session only: one of its requests executes
    // Session only: the session the node stands for. Nodes are found by it, since the caption
    // is cut to 255 characters and a long user@database would no longer match.
    const TOracleSession* Session = nullptr;
};

// Images of the session tree.
enum TSQueueImage { sqiRoot = 0, sqiSession = 1, sqiWaiting = 2, sqiExecuting = 3 };
