// The logon dialog of the access layer: User name, Password, Database (an editable list) and
// Connect as, in that tab order; Enter is OK and Escape is Cancel. With ldAuto, OK logs the
// session on, and a failed logon shows its error in the dialog, which stays open with the
// fields as typed. The history (LogonHistory) is rewritten after every run of the dialog;
// passwords go to the desktop keyring only, and only with HistoryWithPassword.
#pragma once

#include "oracle/LogonHistory.h"
#include "oracle/PasswordKeyring.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class TOracleSession;

enum TLogonOption {
    ldAuto = 1,         // OK logs the session on
    ldDatabase = 2,     // the Database field is shown
    ldDatabaseList = 4, // the Database field offers its list
    ldLogonHistory = 8, // the history is offered and kept
    ldConnectAs = 16,   // the Connect as field is shown
};

class TOracleLogon : public QDialog
{
    Q_OBJECT

public:
    explicit TOracleLogon(QWidget* parent = nullptr);
    ~TOracleLogon() override;

    TOracleSession* Session = nullptr;
    QString HistoryFile;
    int HistorySize = 10;
    bool HistoryWithPassword = false;
    int Options = ldAuto | ldDatabase | ldDatabaseList | ldLogonHistory | ldConnectAs;
    // Asks the user a yes/no question over the dialog (the program's dialog service); without
    // it the answer is No.
    std::function<bool(const QString& question)> AskYesNo;

    // Why the history could not be written after the dialog ended, or that the keyring refused
    // a password (told once per program run); empty when all went well.
    QString HistoryError() const { return HistoryWriteError; }

    // The fields, for callers without ldAuto and for tests.
    QComboBox* UserNameField() const { return UserName; }
    QLineEdit* PasswordField() const { return Password; }
    QComboBox* DatabaseField() const { return Database; }
    QComboBox* ConnectAsField() const { return ConnectAs; }
    QLabel* ErrorLabel() const { return Error; }
    QLabel* NoticeLabel() const { return Notice; }
    QLabel* KeyringLabel() const { return KeyringNotice; }
    // Whether the dialog still waits for the keyring's first answer; it takes keys meanwhile.
    bool KeyringPending() const { return KeyringAsking; }

    // Fills the fields (the history, and the keyring's answer) before the dialog shows.
    int exec() override;
    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Prepare();
    void FillFromHistory(int index);
    void KeyringAnswered(const QString& key, const TKeyringRead& answer);
    // Puts the stored password of the entry into its field, unless the user has moved on to
    // another entry or typed a password already.
    void OfferPassword(const QString& key, const QString& password);
    void ShowEmbeddedNotice();
    void SplitConnectString();
    void FitHeight();
    TLogonEntry TypedEntry() const;
    void RewriteHistory(const TLogonEntry* latest);
    bool ConfirmNewDatabase(const QString& database);

    QComboBox* UserName;
    QLineEdit* Password;
    QComboBox* Database;
    QComboBox* ConnectAs;
    QLabel* DatabaseLabel;
    QLabel* ConnectAsLabel;
    QLabel* Notice;
    QLabel* KeyringNotice;
    QLabel* Error;
    QList<TLogonEntry> History;
    bool Prepared = false;
    bool KeyringAnswers = false;
    bool KeyringAsking = false;
    QString HistoryWriteError;
};
