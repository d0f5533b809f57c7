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

#include <QDirIterator>
#include <QFile>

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
