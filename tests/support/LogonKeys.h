// Answers the logon dialog the way a user does: key presses into the real dialog while it runs
// modally. Text goes to the focused field; Tab, Enter and Escape move on or end the dialog.
#pragma once

#include "support/ScriptedDialogs.h"

#include <QList>
#include <QString>

#include <functional>

class TOracleLogon;

struct TLogonKey
{
    QString Text;                  // typed into the focused field
    int Key = 0;                   // or one key pressed
};

inline TLogonKey Type(const QString& text) { return {text, 0}; }
inline TLogonKey Press(int key) { return {QString(), key}; }

// The keys for "DEMO", Tab, password, Tab, "embedded:demo", Enter.
QList<TLogonKey> DemoLogonKeys(const QString& password = "any");

// Queues the answer for the next logon dialog. When the dialog is still open after the keys
// (a failed logon), whileOpen looks at it and may type on; a dialog left open fails the test.
// seen, when given, receives what the dialog showed.
struct TLogonSeen
{
    QString Caption;
    QString Error;
    QString Notice;
    QString KeyringNotice;
    QStringList UserChoices;
    QStringList DatabaseChoices;
    QString PrefilledUser;
    QString PrefilledPassword;
    QString PrefilledDatabase;
};
void AnswerLogonWithKeys(TScriptedDialogs& dialogs, const QList<TLogonKey>& keys,
                         std::function<void(TOracleLogon&)> whileOpen = {}, TLogonSeen* seen = nullptr);
// Sends keys to the focused widget of the dialog.
void PressKeys(TOracleLogon& logon, const QList<TLogonKey>& keys);
