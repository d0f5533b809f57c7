// The dictionary after a logon and the editor's pop-up of object names, driven with keys in a
// query tab of the main window against the embedded demo database (nine objects: the tables
// BONUS, DEPT, EMP, PLAN_TABLE and SALGRADE, the indexes PK_DEPT and PK_EMP, the view DEPT_STAFF
// and the synonym STAFF).
#include "app/MenuFixture.h"

#include "dictionary/DictionaryListModel.h"
#include "dictionary/DictionaryLists.h"
#include "dictionary/EditorPopupTableList.h"
#include "settings/Options.h"
#include "widgets/StatusHeader.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <sqlite3.h>

namespace {

constexpr int Delay = 60;

class DictionaryPopupTest : public TMenuTest
{
protected:
    using TRunTest::Start;

    void SetUp() override
    {
        TRunTest::SetUp();
        ProgramSettings.PopupDelay = Delay;
        // Room for the editor beside the menu bar, the tool bar and the result pane.
        ProgramSettings.WindowWidth = 900;
        ProgramSettings.WindowHeight = 650;
    }

    QString Status() const { return Form->StatusBar->SectionText(0); }
    static bool MainDictionaryLoaded() { return Mediator->DictionaryDone && !Mediator->DictionaryRunning; }
    void WaitForMainDictionary()
    {
        ASSERT_TRUE(QTest::qWaitFor(MainDictionaryLoaded, 20000));
    }
    TEditorPopupTableList* Popup() const { return Tab()->PopupList; }
    bool PopupShown() const { return Popup()->isVisible(); }
    // "NAME TYPE" per row, as the pop-up shows them.
    QStringList PopupRows() const
    {
        QStringList rows;
        const QAbstractItemModel* model = Popup()->cxListView1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString() + " " + model->index(row, 1).data().toString();
        return rows;
    }
    // Types into the emptied editor and lets the pop-up delay pass.
    void TypeAndWait(const QString& text)
    {
        Type(text);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Tab()->PopupTimer->isActive(); }, 5000));
        QCoreApplication::processEvents();
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    void KeyToFocused(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(Focused(), Qt::Key(key), modifiers);
    }

    // An embedded database "big" whose dictionary holds count sequences besides nothing else,
    // written directly into its catalog so that it takes no time to build.
    void CreateBigDatabase(int count)
    {
        QDir().mkpath(Dir.FilePath("Databases"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Dir.FilePath("Databases/big.db").toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray script =
            QStringLiteral(
                "CREATE TABLE \"ENGINE$SEQUENCES\" (name TEXT PRIMARY KEY, next_value INTEGER NOT NULL,"
                " increment_by INTEGER NOT NULL, min_value INTEGER NOT NULL, max_value INTEGER NOT NULL,"
                " cycle INTEGER NOT NULL, created TEXT NOT NULL);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                " INSERT INTO \"ENGINE$SEQUENCES\" SELECT printf('SEQ_%07d', i), 1, 1, 1, 999999999, 0,"
                " '2024-01-01 00:00:00' FROM n;")
                .arg(count)
                .toUtf8();
        char* error = nullptr;
        const int rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &error);
        const QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
    }
    static QList<TLogonKey> BigLogonKeys()
    {
        return {::Type("DEMO"), ::Press(Qt::Key_Tab), ::Type("any"), ::Press(Qt::Key_Tab), ::Type("embedded:big"),
                ::Press(Qt::Key_Return)};
    }
};

TEST_F(DictionaryPopupTest, TypedNameOpensThePopupAfterTheDelayAndEnterInsertsTheChosenName)
{
    Start();
    WaitForMainDictionary();
    EXPECT_EQ(S(Status()), "Dictionary updated.");

    Type("select * from dep");
    EXPECT_FALSE(PopupShown()); // not before the delay
    ASSERT_TRUE(QTest::qWaitFor([this] { return PopupShown(); }, 5000));
    EXPECT_EQ(PopupRows(), QStringList({"DEPT TABLE", "DEPT_STAFF VIEW"}));

    Press(Qt::Key_Down); // into the list, on its first row
    EXPECT_EQ(Focused(), Popup()->cxListView1);
    EXPECT_EQ(S(Tab()->Editor->text()), "select * from dep");
    KeyToFocused(Qt::Key_Down);
    KeyToFocused(Qt::Key_Return);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(S(Tab()->Editor->text()), "select * from DEPT_STAFF");
    EXPECT_EQ(Focused(), Tab()->Editor);

    // The word was replaced in one undoable step.
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(S(Tab()->Editor->text()), "select * from dep");

    // The editor is the user's again: a new line, and Ctrl+Space there lists every object.
    Press(Qt::Key_End);
    Press(Qt::Key_Return);
    Press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PopupRows().size(), 9);
}

TEST_F(DictionaryPopupTest, TypedTextChoosesTheOfferedNames)
{
    Start();
    WaitForMainDictionary();
    const struct { const char* Text; QStringList Rows; } cases[] = {
        // two characters are not enough
        {"select * from de", {}},
        {"select * from dep", {"DEPT TABLE", "DEPT_STAFF VIEW"}},
        // a complete name is not offered again
        {"select * from dept", {"DEPT_STAFF VIEW"}},
        {"select * from sta", {"STAFF SYNONYM"}},
        // a schema and a dot are enough; the schema restricts the names
        {"select * from demo.", {"BONUS TABLE", "DEPT TABLE", "DEPT_STAFF VIEW", "EMP TABLE", "PK_DEPT INDEX",
                                 "PK_EMP INDEX", "PLAN_TABLE TABLE", "SALGRADE TABLE", "STAFF SYNONYM"}},
        {"select * from demo.s", {"SALGRADE TABLE", "STAFF SYNONYM"}},
        {"select * from scott.d", {}},
        {"select * from xyz", {}},
    };
    for (const auto& c : cases) {
        TypeAndWait(c.Text);
        EXPECT_EQ(PopupShown(), !c.Rows.isEmpty()) << c.Text;
        if (PopupShown()) {
            EXPECT_EQ(PopupRows(), c.Rows) << c.Text;
        }
        Press(Qt::Key_Escape);
    }
}

TEST_F(DictionaryPopupTest, CtrlSpaceListsEveryObjectAtOnceAndEscClosesOnlyThePopup)
{
    Start();
    WaitForMainDictionary();
    Type("");
    Press(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(PopupRows().size(), 9);
    EXPECT_TRUE(PopupRows().contains("STAFF SYNONYM"));
    // The pop-up lies inside the editor, below the caret's line.
    const QRect editorArea(Tab()->Editor->mapTo(Tab(), QPoint(0, 0)), Tab()->Editor->size());
    EXPECT_TRUE(editorArea.contains(Popup()->geometry().topLeft()));
    EXPECT_GT(Popup()->y(), Tab()->Editor->mapTo(Tab(), QPoint(0, 0)).y());

    Press(Qt::Key_Escape);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(Focused(), Tab()->Editor);

    // Esc in the list closes it too and hands the editor back, inserting nothing.
    Press(Qt::Key_Space, Qt::ControlModifier);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(Focused(), Popup()->cxListView1);
    KeyToFocused(Qt::Key_Escape);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(Focused(), Tab()->Editor);
    EXPECT_EQ(S(Tab()->Editor->text()), "");
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
}

TEST_F(DictionaryPopupTest, EditingKeysAndBackspaceWhileShown)
{
    Start();
    WaitForMainDictionary();
    // Backspace filters as if its character were already gone.
    TypeAndWait("select * from demo.st");
    EXPECT_EQ(PopupRows(), QStringList({"STAFF SYNONYM"}));
    Press(Qt::Key_Backspace);
    EXPECT_EQ(PopupRows(), QStringList({"SALGRADE TABLE", "STAFF SYNONYM"}));
    EXPECT_EQ(S(Tab()->Editor->text()), "select * from demo.s");

    // A caret key closes it; the key still moves the caret.
    Press(Qt::Key_Left);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(Tab()->Editor->CaretColumn(), 20);

    // A name chosen in the middle of a qualified name replaces only the word at the caret.
    TypeAndWait("select * from demo.em");
    Press(Qt::Key_Space, Qt::ControlModifier);
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Down);
    KeyToFocused(Qt::Key_Return);
    EXPECT_EQ(S(Tab()->Editor->text()), "select * from demo.EMP");
}

TEST_F(DictionaryPopupTest, PreviewTabNeverShowsThePopup)
{
    Start();
    WaitForMainDictionary();
    Form->Pages->setCurrentIndex(0);
    TMyTabSheet* preview = Form->Pages->Sheet(0);
    preview->Editor->setFocus();
    QTest::keyClick(preview->Editor, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(preview->PopupList->isVisible());
}

TEST_F(DictionaryPopupTest, WithThePopupSwitchedOffNothingIsLoadedOrShown)
{
    ProgramSettings.ShowPopup = false;
    Start();
    WaitForMainDictionary();
    EXPECT_EQ(S(Status()), "Dictionary updated.");
    EXPECT_EQ(Mediator->DictionaryLists, nullptr);
    TypeAndWait("select * from dep");
    EXPECT_FALSE(PopupShown());
    Press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(PopupShown());
}

TEST_F(DictionaryPopupTest, SwitchingThePopupOnInTheOptionsLoadsTheNamesAndStopClosesThePopupFirst)
{
    ProgramSettings.ShowPopup = false;
    Start();
    WaitForMainDictionary();
    ASSERT_EQ(Mediator->DictionaryLists, nullptr);
    Dialogs->AnswerForm([](QDialog& dialog) {
        auto& options = static_cast<TfrmOptions&>(dialog);
        QTest::mouseClick(options.cbxOPopup, Qt::LeftButton, {}, QPoint(6, options.cbxOPopup->height() / 2));
        QTest::mouseClick(options.btnOk, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(Choose(Form->ools1, Form->Options1));
    EXPECT_TRUE(ProgramSettings.ShowPopup);
    WaitForMainDictionary();
    ASSERT_NE(Mediator->DictionaryLists, nullptr);

    TypeAndWait("select * from dep");
    ASSERT_TRUE(PopupShown());
    QTest::mouseClick(Form->ToolBar->widgetForAction(Form->tbStop), Qt::LeftButton);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(Focused(), Tab()->Editor);
    EXPECT_EQ(S(Tab()->Editor->text()), "select * from dep");
}

// A dialog that opens while the pop-up is shown takes the keyboard, and the pop-up closes
// rather than wait over the editor for the user's return.
TEST_F(DictionaryPopupTest, AnotherWindowTakingTheFocusClosesThePopup)
{
    Start();
    WaitForMainDictionary();
    for (const auto& [menu, item] : {std::pair {Form->Help2, Form->About1}, std::pair {Form->ools1, Form->Options1}}) {
        TypeAndWait("select * from ");
        Press(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(PopupShown());
        bool shownOverTheDialog = true;
        Dialogs->AnswerForm([&](QDialog& dialog) {
            dialog.show();
            dialog.activateWindow();
            shownOverTheDialog = !QTest::qWaitFor([&] { return !PopupShown(); }, 2000);
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(Choose(menu, item));
        EXPECT_FALSE(shownOverTheDialog) << S(item->text());
        EXPECT_FALSE(PopupShown());
        EXPECT_EQ(S(Tab()->Editor->text()), "select * from "); // nothing was inserted
    }
}

TEST_F(DictionaryPopupTest, ATabWithItsOwnConnectionHasItsOwnDictionary)
{
    Start();
    WaitForMainDictionary();
    // The embedded engine makes the logon user the owner of every object.
    AnswerLogonWithKeys(*Dialogs, {::Type("SCOTT"), ::Press(Qt::Key_Tab), ::Press(Qt::Key_Tab),
                                   ::Type("embedded:demo"), ::Press(Qt::Key_Return)});
    Form->mmNewConnection1->trigger();
    ASSERT_NE(Tab()->TabSession, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Tab()->DictionaryDone && !Tab()->DictionaryRunning; }, 20000));
    EXPECT_EQ(S(Status()), "Dictionary updated.");
    ASSERT_NE(Tab()->DictionaryLists, nullptr);
    EXPECT_EQ(Tab()->DictionaryLists->DistinctOwners(), QStringList({"SCOTT"}));
    EXPECT_EQ(Mediator->DictionaryLists->DistinctOwners(), QStringList({"DEMO"}));

    TypeAndWait("select * from scott.e");
    EXPECT_EQ(PopupRows(), QStringList({"EMP TABLE"}));
    Press(Qt::Key_Escape);
    TypeAndWait("select * from demo.e");
    EXPECT_FALSE(PopupShown());
}

// A run on the session first stops its dictionary load; the load starts again after the run.
TEST_F(DictionaryPopupTest, ARunStopsTheLoadOnItsSessionWhichRestartsAfterwards)
{
    constexpr int Objects = 300000;
    CreateBigDatabase(Objects);
    Start(BigLogonKeys());
    ASSERT_TRUE(Mediator->DictionaryRunning) << "the load ended before the run could interrupt it";
    EXPECT_EQ(S(Status()), "Updating dictionary...");
    Type("select 1 from dual");
    Press(Qt::Key_F5);
    EXPECT_EQ(S(Status()), "Dictionary update breaked.");
    WaitForRun();
    EXPECT_EQ(S(Column(0).join(",")), "1");
    WaitForMainDictionary();
    EXPECT_EQ(S(Status()), "Dictionary updated.");
    EXPECT_EQ(Mediator->DictionaryLists->Count(), Objects);
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
}

TEST_F(DictionaryPopupTest, LogoffStopsTheLoadAndLeavesTheDictionaryToLoadAgain)
{
    CreateBigDatabase(300000);
    Start(BigLogonKeys());
    ASSERT_TRUE(Mediator->DictionaryRunning) << "the load ended before the logoff could interrupt it";
    Form->mmLogoff->trigger();
    EXPECT_FALSE(Main()->Connected());
    EXPECT_EQ(S(Status()), "Dictionary update breaked.");
    QTest::qWait(100);
    EXPECT_FALSE(Mediator->DictionaryRunning);
    EXPECT_FALSE(Mediator->DictionaryDone);
    EXPECT_EQ(S(Status()), "Dictionary update breaked.");
}

}
