// The program's settings for a run of the logon dialog, shared by the main session's logon and a
// tab's own connection.
#pragma once

class TOracleLogon;
class TOracleSession;

// History file and size, password keeping, the fields shown, and the program's dialog service
// for the dialog's questions.
void PrepareProgramLogon(TOracleLogon& logon, TOracleSession* session);
