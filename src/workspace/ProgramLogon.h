// The program's run of the logon dialog, shared by the main session's logon and a tab's own
// connection.
#pragma once

#include <QString>

class QWidget;
class TOracleSession;

// Runs the logon dialog titled title for session with the program's settings (history file and
// size, password keeping, the fields shown, the dialog service for its questions); a logon
// history that could not be kept is reported afterwards. Whether the logon succeeded is the
// session's Connected().
void RunProgramLogon(QWidget* parent, const QString& title, TOracleSession* session);
