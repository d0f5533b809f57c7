// The choice of Oracle home before a logon: the selector dialog `TfrmOraHomeSelector`, which
// lists the installed homes and loads the client library of the one chosen, and the step every
// logon of the main session starts with.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

class TfrmOraHomeSelector : public QDialog
{
    Q_OBJECT

public:
    // Runs FormCreate: reloads the library for the current home name and fills the list.
    explicit TfrmOraHomeSelector(QWidget* parent = nullptr);

    QListWidget* HomeList = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FormCreate();
    // Reloads the library for the selected home; false (after telling the user) when it fails.
    bool btnOkClick();
    void HomeListDblClick();
};

// The start of every logon of the main session: the selected home name goes back to the
// setting `OraHome`, and with `ShowOraHome` on (and a client present) the selector is shown.
void SelectOracleHomeForLogon(bool noOracleClient);
