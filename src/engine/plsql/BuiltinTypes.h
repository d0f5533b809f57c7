// The collection types that built-in packages declare (DBMS_OUTPUT.CHARARR and the schema's
// DBMSOUTPUT_LINESARRAY), for variables of a block.
#pragma once

#include "engine/plsql/PlsqlSyntax.h"

#include <memory>

// The definition of a built-in type by its upper-case name; null for any other name.
std::shared_ptr<const TPlsqlTypeDefinition> BuiltinType(const QString& name);
