#include "LogonKeys.h"

#include "oracle/dialogs/OracleLogon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

QList<TLogonKey> DemoLogonKeys(const QString& password)
{
    return {Type("DEMO"), Press(Qt::Key_Tab), Type(password), Press(Qt::Key_Tab), Type("embedded:demo"),
            Press(Qt::Key_Return)};
}

void PressKeys(TOracleLogon& logon, const QList<TLogonKey>& keys)
{
    for (const TLogonKey& key : keys) {
        if (!logon.isVisible())
            return;
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != &logon)
            target = logon.focusWidget() ? logon.focusWidget() : &logon;
        if (key.Key)
            QTest::keyClick(target, static_cast<Qt::Key>(key.Key));
        else
            QTest::keyClicks(target, key.Text);
    }
}

namespace {
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}
}

void AnswerLogonWithKeys(TScriptedDialogs& dialogs, const QList<TLogonKey>& keys,
                         std::function<void(TOracleLogon&)> whileOpen, TLogonSeen* seen)
{
    dialogs.AnswerForm([keys, whileOpen, seen](QDialog& dialog) {
        auto* logon = dynamic_cast<TOracleLogon*>(&dialog);
        if (!logon) {
            ADD_FAILURE() << "not the logon dialog: " << dialog.windowTitle().toStdString();
            return int(QDialog::Rejected);
        }
        // The keys start once the dialog shows, prepared, on screen, and the keyring has given
        // its first answer (a user looks at the fields before typing); until then this looks again.
        auto typeKeys = std::make_shared<std::function<void()>>();
        *typeKeys = [logon, keys, whileOpen, seen, typeKeys] {
            if (!logon->isVisible() || logon->KeyringPending()) {
                QTimer::singleShot(10, logon, *typeKeys);
                return;
            }
            // Focus events, and with them the selection of a field's text on Tab, reach only the
            // active window; the offscreen platform activates windows only when asked to.
            QApplication::setActiveWindow(logon);
            EXPECT_EQ(QApplication::activeWindow(), logon);
            if (seen) {
                seen->Caption = logon->windowTitle();
                seen->UserChoices = Items(logon->UserNameField());
                seen->DatabaseChoices = Items(logon->DatabaseField());
                seen->PrefilledUser = logon->UserNameField()->currentText();
                seen->PrefilledPassword = logon->PasswordField()->text();
                seen->PrefilledDatabase = logon->DatabaseField()->currentText();
            }
            PressKeys(*logon, keys);
            if (seen) {
                // The dialog may have closed already: what counts is what it showed.
                const auto shown = [logon](QLabel* label) { return label->isVisibleTo(logon) ? label->text() : QString(); };
                seen->Error = shown(logon->ErrorLabel());
                seen->Notice = shown(logon->NoticeLabel());
                seen->KeyringNotice = shown(logon->KeyringLabel());
            }
            if (logon->isVisible() && whileOpen)
                whileOpen(*logon);
            if (logon->isVisible()) {
                ADD_FAILURE() << "the logon dialog stayed open: " << logon->ErrorLabel()->text().toStdString();
                logon->reject();
            }
            *typeKeys = nullptr; // ends the self-reference
        };
        QTimer::singleShot(0, logon, *typeKeys);
        return logon->exec();
    });
}
