// COMMIT and ROLLBACK as Oracle reads them, checked word by word and written as SQLite's own
// statements, since they hold no expression.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QList>
#include <QPair>
#include <QString>

// What a COMMIT or ROLLBACK does: end the transaction, or (ROLLBACK TO) go back to a savepoint
// with SQLite's statement in Sql, whose positions map back to the original text.
struct TTransactionControl
{
    bool ToSavepoint = false;
    QString Sql;
    QList<QPair<int, int>> Positions;
};

// COMMIT [WORK] [COMMENT 'text'] [WRITE [WAIT | NOWAIT] [IMMEDIATE | BATCH]] | COMMIT [WORK] FORCE
// 'id' [, n], and ROLLBACK [WORK] [TO [SAVEPOINT] name | FORCE 'id']. Throws TResolveError with
// Oracle's error for any other word: a prepared (distributed) transaction named by FORCE never
// exists in the embedded engine.
TTransactionControl ReadTransactionControl(const TSqlTokens& tokens);
