// What a connection remembers between statements for PL/SQL and sequences: the text a
// DBMS_OUTPUT.PUT left pending and the CURRVAL of every sequence used in the session.
#pragma once

#include <QHash>
#include <QString>

struct TPlsqlSession
{
    QString PendingOutput;
    QHash<QString, qint64> SequenceValues; // by upper-case sequence name
};
