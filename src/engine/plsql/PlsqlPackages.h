// Packages: their headers and bodies in ENGINE$PACKAGES, and their state in a session.
#pragma once

#include "engine/plsql/PlsqlPackageState.h"

#include <QString>

#include <memory>

class TEngineDatabase;

// CREATE [OR REPLACE] PACKAGE [BODY]: stores the text; one that does not compile is stored
// INVALID and reported with ORA-24344.
void CreatePackage(TEngineDatabase& database, const QString& text);
// DROP PACKAGE name drops header and body; DROP PACKAGE BODY name the body only.
void DropPackage(TEngineDatabase& database, const QString& name, bool bodyOnly);
bool PackageExists(TEngineDatabase& database, const QString& name);
// True when the header of package name (upper-case) declares member.
bool PackageDeclares(TEngineDatabase& database, const QString& name, const QString& member);
// The session's state of package name, initialised on its first use in the session or after it
// was replaced; null when there is no such package. A package whose body is missing or does not
// compile fails with ORA-04067 or ORA-04063 and ORA-06508.
std::shared_ptr<TPlsqlPackageState> SessionPackage(TEngineDatabase& database, const QString& name, int depth);
