// The program of a view's INSTEAD OF triggers: one SQLite INSTEAD OF trigger per event
// (ENGINE$INSERT$V, ENGINE$UPDATE$V, ENGINE$DELETE$V) that hands each row of the view's
// :OLD and :NEW to the enabled INSTEAD OF triggers, in order, and counts the row.
#pragma once

#include <QString>

class TEngineDatabase;

// Drops and recreates the program of the view (Oracle name) from the catalog.
void RebuildViewProgram(TEngineDatabase& database, const QString& view);
