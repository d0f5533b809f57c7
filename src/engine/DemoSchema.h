// The demo schema of "embedded:demo": departments, employees, salary grades, bonuses, a view,
// a synonym and an empty PLAN_TABLE.
#pragma once

class TEngineDatabase;

// Runs the demo script through the dialect on database and commits.
void CreateDemoSchema(TEngineDatabase& database);
