// Passwords of the logon history in a real desktop keyring (gnome-keyring's Secret Service,
// started by run-with-keyring): stored and offered again, moved out of old history files, and
// never written to any file of the program.
#include "app/SessionFixture.h"

#include "oracle/LogonHistory.h"
#include "oracle/PasswordKeyring.h"
#include "oracle/dialogs/OracleLogon.h"
#include "settings/SettingsScramble.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <signal.h>

namespace {
const QString Secret = "Sup3r-Secret-Pw";

QByteArray FileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder, the settings file unscrambled, in which the text appears in
// UTF-8 or UTF-16.
QStringList FilesContaining(const QString& folder, const QString& text)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QByteArray bytes = FileText(path);
        if (path.endsWith("Tarnwick.ini")) {
            QByteArray plain;
            for (const QByteArray& line : SplitSettingsLines(bytes))
                plain += UnCryptString(line) + "\n";
            bytes = plain;
        }
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        if (bytes.contains(text.toUtf8()) || bytes.contains(utf16))
            found.append(path);
    }
    return found;
}
}

TEST(KeyringTest, APasswordIsStoredReadAndRemoved)
{
    const QString key = "KEYRING@embedded:roundtrip";
    ASSERT_EQ(TPasswordKeyring::Write(key, Secret), TKeyringStatus::Ok) << "no Secret Service answers";
    const TKeyringRead read = TPasswordKeyring::Read(key);
    EXPECT_EQ(read.Status, TKeyringStatus::Ok);
    EXPECT_EQ(read.Password, Secret);
    EXPECT_EQ(TPasswordKeyring::Remove(key), TKeyringStatus::Ok);
    EXPECT_EQ(TPasswordKeyring::Read(key).Status, TKeyringStatus::NotFound);
}

TEST_F(TSessionTest, WithSavePasswordTheKeyringKeepsThePasswordAndTheHistoryOffersIt)
{
    ProgramSettings.SavePassword = true;
    TLogonSeen first;
    Start({Type("KEEPER"), Press(Qt::Key_Tab), Type(Secret), Press(Qt::Key_Tab), Type("embedded:demo"),
           Press(Qt::Key_Return)},
          &first);
    EXPECT_TRUE(first.KeyringNotice.isEmpty());
    EXPECT_TRUE(first.Notice.endsWith("the password is not checked; with Save Password on it is stored in the desktop keyring."))
        << first.Notice.toStdString();
    ASSERT_TRUE(Main()->Connected());
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")), "[Logon]\r\n0=KEEPER@embedded:demo\r\n");
    EXPECT_EQ(TPasswordKeyring::Read("KEEPER@embedded:demo").Password, Secret);

    // The next logon dialog offers the entry with its password from the keyring.
    TLogonSeen second;
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Return)}, {}, &second);
    Form->mmLogin->trigger();
    EXPECT_EQ(second.PrefilledUser, "KEEPER");
    EXPECT_EQ(second.PrefilledPassword, Secret);
    EXPECT_EQ(second.PrefilledDatabase, "embedded:demo");
    TPasswordKeyring::Remove("KEEPER@embedded:demo");
}

TEST_F(TSessionTest, AnOldClearTextPasswordMovesToTheKeyring)
{
    ProgramSettings.SavePassword = true;
    QFile history(Dir.FilePath("log_hist.ini"));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write(("[Logon]\r\n0=OLDIE/" + Secret + "@embedded:demo\r\n").toUtf8());
    history.close();

    TLogonSeen seen;
    Start({Press(Qt::Key_Escape)}, &seen);
    EXPECT_EQ(seen.PrefilledPassword, Secret);
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")), "[Logon]\r\n0=OLDIE@embedded:demo\r\n");
    EXPECT_EQ(TPasswordKeyring::Read("OLDIE@embedded:demo").Password, Secret);
    TPasswordKeyring::Remove("OLDIE@embedded:demo");
}

TEST_F(TSessionTest, NoFileTheProgramWritesHoldsThePassword)
{
    ProgramSettings.SavePassword = true;
    Start({Type("SCANNED"), Press(Qt::Key_Tab), Type(Secret), Press(Qt::Key_Tab), Type("embedded:demo"),
           Press(Qt::Key_Return)});
    ASSERT_TRUE(Main()->Connected());

    // A tab of its own connection with the same password, then an exit that saves the project.
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Tab), Type(Secret), Press(Qt::Key_Return)});
    Form->mmNewConnection1->trigger();
    ASSERT_TRUE(Form->Pages->Sheet(1)->TabSession);
    Form->Pages->Sheet(1)->Editor->insert("select * from emp");
    Dialogs->AnswerMessage(TMsgAnswer::Yes); // save the query
    Dialogs->AnswerMessage(TMsgAnswer::Yes); // save the project
    Dialogs->AnswerFile(Dir.FilePath("scan.opr"));
    Form->exit_form();
    ASSERT_TRUE(Form->CanClose);
    ASSERT_TRUE(QFile::exists(Dir.FilePath("scan.opr")));
    ASSERT_TRUE(QFile::exists(Dir.FilePath("Tarnwick.ini")));

    EXPECT_EQ(FilesContaining(Dir.Path(), Secret), QStringList());
    EXPECT_EQ(TPasswordKeyring::Read("SCANNED@embedded:demo").Password, Secret);
    TPasswordKeyring::Remove("SCANNED@embedded:demo");
}

TEST_F(TSessionTest, APasswordTypedAfterTheUserNameGoesOnlyToTheKeyring)
{
    ProgramSettings.SavePassword = true;
    Start({Type("SLASHED/" + Secret + "@embedded:demo"), Press(Qt::Key_Return)});
    ASSERT_TRUE(Main()->Connected());
    EXPECT_EQ(Main()->LogonUsername(), "SLASHED");
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")), "[Logon]\r\n0=SLASHED@embedded:demo\r\n");
    EXPECT_EQ(TPasswordKeyring::Read("SLASHED@embedded:demo").Password, Secret);
    EXPECT_EQ(FilesContaining(Dir.Path(), Secret), QStringList());
    TPasswordKeyring::Remove("SLASHED@embedded:demo");
}

// A keyring that does not answer (its daemon stopped here) holds up nothing: the dialog takes
// the user's keys while it waits and logs on, without saving the password.
TEST_F(TSessionTest, ASilentKeyringNeverHoldsUpTheLogonDialog)
{
    ProgramSettings.SavePassword = true;
    {
        TfrmOptions save;
    }
    QProcess gdbus;
    gdbus.start("gdbus", {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                          "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.freedesktop.secrets"});
    ASSERT_TRUE(gdbus.waitForFinished(10000));
    const QRegularExpressionMatch number = QRegularExpression("uint32 (\\d+)").match(gdbus.readAllStandardOutput());
    ASSERT_TRUE(number.hasMatch()) << "no keyring daemon";
    const pid_t keyring = number.captured(1).toInt();
    ASSERT_EQ(kill(keyring, SIGSTOP), 0);
    const auto resume = qScopeGuard([keyring] { kill(keyring, SIGCONT); });

    bool keysTakenWhileWaiting = false;
    Dialogs->AnswerForm([&](QDialog& dialog) {
        auto* logon = dynamic_cast<TOracleLogon*>(&dialog);
        EXPECT_NE(logon, nullptr);
        QTimer::singleShot(0, logon, [&, logon] {
            QApplication::setActiveWindow(logon);
            PressKeys(*logon, {Type("PATIENT"), Press(Qt::Key_Tab), Type(Secret), Press(Qt::Key_Tab), Type("embedded:demo")});
            keysTakenWhileWaiting = logon->KeyringPending() && logon->UserNameField()->currentText() == "PATIENT";
            PressKeys(*logon, {Press(Qt::Key_Return)});
        });
        return logon ? logon->exec() : int(QDialog::Rejected);
    });
    Form = std::make_unique<TForm1>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->FirstActivation; }, 15000));
    EXPECT_TRUE(keysTakenWhileWaiting);
    EXPECT_TRUE(Main()->Connected());
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")), "[Logon]\r\n0=PATIENT@embedded:demo\r\n");
}

// Locks the keyring, which then refuses every new password: this test comes last, since the
// keyring cannot be unlocked again without a prompt.
TEST_F(TSessionTest, AKeyringThatRefusesThePasswordIsToldOnce)
{
    ProgramSettings.SavePassword = true;
    {
        TfrmOptions save;
    }
    const auto lockTheKeyring = [] {
        QProcess gdbus;
        gdbus.start("gdbus", {"call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
                              "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.Lock",
                              "[objectpath '/org/freedesktop/secrets/collection/login']"});
        ASSERT_TRUE(gdbus.waitForFinished(10000));
        ASSERT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    };
    const QString refused = "The desktop keyring refused to store the password, so it will not be offered at the next logon.";
    AnswerLogonWithKeys(*Dialogs, {Type("REFUSED"), Press(Qt::Key_Tab), Type(Secret), Press(Qt::Key_Tab), Type("embedded:demo")},
                        [&](TOracleLogon& logon) {
                            lockTheKeyring();
                            PressKeys(logon, {Press(Qt::Key_Return)});
                        });
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Form = std::make_unique<TForm1>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->FirstActivation; }, 15000));
    ASSERT_TRUE(Main()->Connected());
    EXPECT_EQ(Dialogs->Messages(), QStringList(refused));
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")), "[Logon]\r\n0=REFUSED@embedded:demo\r\n");

    // The next logon is not told again.
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Tab), Type(Secret), Press(Qt::Key_Return)});
    Form->mmLogin->trigger();
    EXPECT_TRUE(Main()->Connected());
    EXPECT_EQ(Dialogs->Messages().size(), 2) << Dialogs->Messages().join("|").toStdString();
}
