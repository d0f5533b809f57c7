// The program's run of the logon dialog.
#include "workspace/ProgramLogon.h"

#include "oracle/dialogs/OracleLogon.h"
#include "settings/ProgramDir.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"

void RunProgramLogon(QWidget* parent, const QString& title, TOracleSession* session)
{
    TOracleLogon logon(parent);
    logon.setWindowTitle(title);
    logon.HistorySize = ProgramSettings.PasswdHist;
    logon.Session = session;
    logon.HistoryFile = ProgramDir() + "log_hist.ini";
    logon.HistoryWithPassword = ProgramSettings.SavePassword;
    logon.Options = ldAuto | ldDatabase | ldDatabaseList | ldLogonHistory | ldConnectAs;
    logon.AskYesNo = [](const QString& question) {
        return Dialogs().MessageBox(question, TMsgIcon::Confirmation, TMsgButtons::YesNo) == TMsgAnswer::Yes;
    };
    Dialogs().Execute(logon);
    if (!logon.HistoryError().isEmpty())
        Dialogs().MessageBox(logon.HistoryError(), TMsgIcon::Error, TMsgButtons::Ok);
}
