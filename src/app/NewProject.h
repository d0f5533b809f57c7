// The New Project command: closes the query tabs with their save questions, saves the project
// when the user wants, and starts over with the starter project. Script import into a new
// project runs it too.
#pragma once

class TForm1;

// True when the new project was set up; false when the user cancelled a question or a query
// still runs (the idle tabs are closed either way).
bool NewProjectCommand(TForm1& form);
