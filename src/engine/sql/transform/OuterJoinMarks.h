// Oracle's outer join mark, "a.x = b.y(+)": the WHERE conditions that mark a table's columns
// become the ON condition of a LEFT JOIN of that table, which the generator writes as any join.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/parse/SqlTree.h"
#include "engine/sql/resolve/SqlResolver.h"

// Rewrites every block of the query, its subqueries included, whose WHERE clause marks columns
// with (+): its FROM list keeps the tables without marks and joins each marked table once every
// table its conditions read is there. What Oracle refuses is refused with its error (throws
// TResolveError): a mark outside WHERE, next to an ANSI join, under OR or IN, against a
// subquery or on an outer query's column, marks of two tables in one condition, and tables
// outer-joined to each other.
void JoinOuterJoinMarks(TQuery& query, const TSqlTokens& tokens, const TResolution& resolution);
// The same for an INSERT, UPDATE or DELETE: the queries within it, and its own WHERE, whose
// marks on the one table it reads filter as plain conditions.
void JoinOuterJoinMarks(TDml& dml, const TSqlTokens& tokens, const TResolution& resolution);
