// The logon of the main session at the first activation and through Log in, driven with the keys
// a user presses in the real logon dialog.
#include "app/SessionFixture.h"

#include "oracle/EmbeddedDatabases.h"
#include "oracle/dialogs/OracleLogon.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <sys/stat.h>

namespace {
QByteArray FileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

TEST_F(TSessionTest, FirstActivationLogsOnToTheDemoDatabaseWithTheUsersKeys)
{
    TLogonSeen seen;
    Start(DemoLogonKeys("secret"), &seen);

    EXPECT_EQ(seen.Caption, "Tarnwick Logon");
    EXPECT_EQ(seen.Notice, EmbeddedLogonNotice(false));
    EXPECT_TRUE(seen.Error.isEmpty());
    ASSERT_TRUE(Main()->Connected());
    EXPECT_EQ(Main()->LogonUsername(), "DEMO");
    EXPECT_EQ(Main()->LogonDatabase(), "embedded:demo");
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}));
    for (QAction* run : {Form->tbRunC, Form->tbRunAS, Form->tbRunFU, Form->tbStop})
        EXPECT_TRUE(run->isEnabled()) << run->text().toStdString();
    EXPECT_TRUE(Mediator->ReportConnectionLoss);
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")), "[Logon]\r\n0=DEMO@embedded:demo\r\n");
}

TEST_F(TSessionTest, AFailedLogonKeepsTheDialogOpenWithTheFieldsAsTyped)
{
    {
        TfrmOptions save;
    }
    QString error, user, password, database;
    AnswerLogonWithKeys(
        *Dialogs,
        {Type("DEMO"), Press(Qt::Key_Tab), Type("pw"), Press(Qt::Key_Tab), Type("orcl"), Press(Qt::Key_Enter)},
        [&](TOracleLogon& logon) {
            error = logon.ErrorLabel()->text();
            user = logon.UserNameField()->currentText();
            password = logon.PasswordField()->text();
            database = logon.DatabaseField()->currentText();
            PressKeys(logon, {Press(Qt::Key_Escape)});
        });
    Form = std::make_unique<TForm1>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->FirstActivation; }, 5000));

    EXPECT_FALSE(error.isEmpty()) << "the dialog shows why the logon failed";
    EXPECT_EQ(user, "DEMO");
    EXPECT_EQ(password, "pw");
    EXPECT_EQ(database, "orcl");
    EXPECT_FALSE(Main()->Connected());
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue"}));
    EXPECT_FALSE(Form->tbRunC->isEnabled());
    EXPECT_FALSE(Mediator->ReportConnectionLoss);
}

TEST_F(TSessionTest, TheHistoryOffersTheLastLogonAndItsDatabases)
{
    QFile history(Dir.FilePath("log_hist.ini"));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write("[Logon]\r\n0=SCOTT/tiger@embedded:sales\r\n1=DEMO@embedded:demo\r\n");
    history.close();
    // An existing database: logging on to it asks nothing.
    ASSERT_TRUE(QDir().mkpath(Dir.FilePath("Databases")));
    QFile sales(Dir.FilePath("Databases/sales.db"));
    ASSERT_TRUE(sales.open(QIODevice::WriteOnly));
    sales.close();

    TLogonSeen seen;
    Start({Press(Qt::Key_Return)}, &seen);
    EXPECT_EQ(seen.UserChoices, QStringList({"SCOTT@embedded:sales", "DEMO@embedded:demo"}));
    EXPECT_EQ(seen.DatabaseChoices.mid(0, 2), QStringList({"embedded:sales", "embedded:demo"}));
    EXPECT_EQ(seen.PrefilledUser, "SCOTT");
    EXPECT_EQ(seen.PrefilledPassword, "tiger") << "an old entry's password is still used";
    EXPECT_EQ(seen.PrefilledDatabase, "embedded:sales");
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  SCOTT@embedded:sales"}));
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")),
              "[Logon]\r\n0=SCOTT@embedded:sales\r\n1=DEMO@embedded:demo\r\n")
        << "without SavePassword the old password is dropped";
}

TEST_F(TSessionTest, CancelLeavesTheMainSessionDisconnected)
{
    Start({Press(Qt::Key_Escape)});
    EXPECT_FALSE(Main()->Connected());
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue"}));
    for (QAction* run : {Form->tbRunC, Form->tbRunAS, Form->tbRunFU, Form->tbStop})
        EXPECT_FALSE(run->isEnabled());

    // Log in from the menu then connects.
    AnswerLogonWithKeys(*Dialogs, DemoLogonKeys());
    Form->mmLogin->trigger();
    EXPECT_TRUE(Main()->Connected());
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}));
    EXPECT_TRUE(Form->tbRunC->isEnabled());
}

TEST_F(TSessionTest, WithoutAKeyringThePasswordIsNotKeptAndTheDialogSaysSoOnce)
{
    const QByteArray previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Dir.FilePath("no-bus")).toUtf8());
    ProgramSettings.SavePassword = true;

    TLogonSeen first;
    Start(DemoLogonKeys("hidden-pw"), &first);
    EXPECT_EQ(first.KeyringNotice, "No desktop keyring answers, so the password will not be saved.");
    EXPECT_TRUE(Main()->Connected());
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")), "[Logon]\r\n0=DEMO@embedded:demo\r\n");

    TLogonSeen second;
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Tab), Type("hidden-pw"), Press(Qt::Key_Return)}, {}, &second);
    Form->mmLogin->trigger();
    EXPECT_TRUE(second.KeyringNotice.isEmpty()) << "told once";
    EXPECT_TRUE(second.PrefilledPassword.isEmpty());
    EXPECT_TRUE(Main()->Connected());

    if (previousBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousBus);
}

// SQL*Plus's user/password@database typed into the user field is spread over the fields: the
// session logs on as the user alone, and the password shows in no caption and no file.
TEST_F(TSessionTest, AConnectStringInTheUserFieldIsSplitAndThePasswordKeptOutOfSight)
{
    Start({Type("scott/tiger@embedded:demo"), Press(Qt::Key_Return)});
    ASSERT_TRUE(Main()->Connected());
    EXPECT_EQ(Main()->LogonUsername(), "scott");
    EXPECT_EQ(Main()->LogonDatabase(), "embedded:demo");
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  scott@embedded:demo"}));
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")), "[Logon]\r\n0=scott@embedded:demo\r\n");

    // user/password with the database in its own field.
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    AnswerLogonWithKeys(*Dialogs, {Type("adams/secret"), Press(Qt::Key_Tab), Press(Qt::Key_Tab),
                                   Type("embedded:demo"), Press(Qt::Key_Return)});
    Form->mmLogin->trigger();
    ASSERT_TRUE(Main()->Connected());
    EXPECT_EQ(Main()->LogonUsername(), "adams");
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  adams@embedded:demo"}));
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")), "[Logon]\r\n0=adams@embedded:demo\r\n1=scott@embedded:demo\r\n");

    // A failed logon shows the split fields.
    QString user, password, database;
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    AnswerLogonWithKeys(*Dialogs, {Type("ford/pw@orcl"), Press(Qt::Key_Return)}, [&](TOracleLogon& logon) {
        user = logon.UserNameField()->currentText();
        password = logon.PasswordField()->text();
        database = logon.DatabaseField()->currentText();
        PressKeys(logon, {Press(Qt::Key_Escape)});
    });
    Form->mmLogin->trigger();
    EXPECT_EQ(user, "ford");
    EXPECT_EQ(password, "pw");
    EXPECT_EQ(database, "orcl");
    EXPECT_FALSE(FileText(Dir.FilePath("log_hist.ini")).contains("/"));
}

// A named pipe in place of the history or the settings file would make the start wait for a
// writer; neither is opened, the settings problem is told, and the logon goes on.
TEST_F(TSessionTest, PipesInPlaceOfTheStartUpFilesNeverHangTheStart)
{
    ASSERT_EQ(mkfifo(Dir.FilePath("log_hist.ini").toLocal8Bit().constData(), 0600), 0);
    Start();
    EXPECT_TRUE(Main()->Connected());
    EXPECT_EQ(FileText(Dir.FilePath("log_hist.ini")), "[Logon]\r\n0=DEMO@embedded:demo\r\n")
        << "the history is written as a file of its own";

    Form.reset();
    const QString settings = Dir.FilePath("Tarnwick.ini");
    QFile::remove(settings);
    ASSERT_EQ(mkfifo(settings.toLocal8Bit().constData(), 0600), 0);
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    AnswerLogonWithKeys(*Dialogs, DemoLogonKeys());
    Form = std::make_unique<TForm1>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->FirstActivation; }, 5000));
    EXPECT_TRUE(Main()->Connected());
    ASSERT_FALSE(Dialogs->Messages().isEmpty());
    EXPECT_TRUE(Dialogs->Messages().first().startsWith("Cannot open file " + settings + ". It is not a regular file\n"))
        << Dialogs->Messages().first().toStdString();
}

// A mistyped embedded database must not become an empty new one: the logon asks first, No goes
// back to the Database field with the typed name selected for correcting, and Yes creates it.
TEST_F(TSessionTest, AMissingEmbeddedDatabaseIsCreatedOnlyWhenTheUserSaysSo)
{
    {
        TfrmOptions save;
    }
    bool databaseSelected = false;
    AnswerLogonWithKeys(
        *Dialogs,
        {Type("DEMO"), Press(Qt::Key_Tab), Type("pw"), Press(Qt::Key_Tab), Type("embedded:dmeo"), Press(Qt::Key_Return)},
        [&](TOracleLogon& logon) {
            QLineEdit* field = logon.DatabaseField()->lineEdit();
            const QWidget* focused = QApplication::focusWidget();
            databaseSelected = (focused == field || focused == logon.DatabaseField())
                               && field->selectedText() == "embedded:dmeo";
            PressKeys(logon, {Type("embedded:demo"), Press(Qt::Key_Return)});
        });
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Form = std::make_unique<TForm1>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->FirstActivation; }, 5000));

    ASSERT_EQ(Dialogs->Messages(), QStringList({"The database dmeo does not exist. Create it?"}));
    EXPECT_EQ(Dialogs->Shown()[1].Icon, TMsgIcon::Confirmation);
    EXPECT_EQ(Dialogs->Shown()[1].Buttons, TMsgButtons::YesNo);
    EXPECT_TRUE(databaseSelected) << "No returns to the Database field with the name selected";
    EXPECT_FALSE(QFile::exists(Dir.FilePath("Databases/dmeo.db")));
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}))
        << "the demo database needs no question";

    Dialogs->Clear();
    Dialogs->AnswerMessage(TMsgAnswer::Yes); // the commit question of Log in over a session
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Tab), Press(Qt::Key_Tab), Type("embedded:sales"), Press(Qt::Key_Return)});
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Form->mmLogin->trigger();
    EXPECT_EQ(Dialogs->Messages().last(), "The database sales does not exist. Create it?");
    EXPECT_TRUE(QFile::exists(Dir.FilePath("Databases/sales.db")));
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:sales"}));
}

// The notice under the fields wraps; when typing a database brings it up, the dialog grows
// rather than squeezing the fields, and a very long database name in the history does not widen
// the dialog beyond the screen.
TEST_F(TSessionTest, TheLogonDialogMakesRoomForItsNoticeAndStaysOnTheScreen)
{
    QFile history(Dir.FilePath("log_hist.ini"));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write("[Logon]\r\n0=SCOTT@" + QByteArray(300, 'x') + "\r\n");
    history.close();

    {
        TfrmOptions save;
    }
    QStringList squeezed;
    int dialogWidth = 0;
    int screenWidth = 0;
    const QList<TLogonKey> keys = {Press(Qt::Key_Tab), Press(Qt::Key_Tab), Type("embedded:demo")};
    AnswerLogonWithKeys(*Dialogs, keys, [&](TOracleLogon& logon) {
        QCoreApplication::processEvents();
        // The width the dialog asks for, which a window manager grants even beyond the screen.
        dialogWidth = std::max(logon.frameGeometry().width(), logon.sizeHint().width());
        screenWidth = logon.screen()->availableGeometry().width();
        const QList<QWidget*> fields = {logon.UserNameField(), logon.PasswordField(), logon.DatabaseField(),
                                        logon.ConnectAsField()};
        for (QWidget* field : fields)
            if (field->height() < field->minimumSizeHint().height())
                squeezed << field->objectName();
        QLabel* notice = logon.NoticeLabel();
        EXPECT_TRUE(notice->isVisible());
        if (notice->height() < notice->heightForWidth(notice->width()))
            squeezed << "notice";
        PressKeys(logon, {Press(Qt::Key_Escape)});
    });
    Form = std::make_unique<TForm1>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->FirstActivation; }, 5000));
    EXPECT_TRUE(squeezed.isEmpty()) << squeezed.join(", ").toStdString();
    EXPECT_GT(dialogWidth, 0);
    EXPECT_LE(dialogWidth, screenWidth);
}
