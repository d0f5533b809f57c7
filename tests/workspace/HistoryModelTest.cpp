// The History panel's rows narrowed by session and by outcome, together with the search words.
#include "workspace/HistoryModel.h"

#include <gtest/gtest.h>

namespace {

TRunRecord Entry(qint64 id, const QString& session, const QString& text, const QString& error = QString())
{
    TRunRecord record;
    record.Id = id;
    record.Session = session;
    record.Text = text;
    record.Error = error;
    return record;
}

QString Shown(const THistoryModel& model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.Entry(row).Text;
    return texts.join(",");
}

TEST(HistoryModelTest, SessionAndOutcomeNarrowTheEntriesWithTheSearch)
{
    THistoryModel model;
    model.SetEntries({Entry(5, "SCOTT@prod", "e", "Cancelled"), Entry(4, "DEMO@test", "d", "ORA-00942: table or view does not exist"),
                      Entry(3, "SCOTT@prod", "c select", "ORA-01476: divisor is equal to zero"), Entry(2, "DEMO@test", "b select"),
                      Entry(1, "SCOTT@prod", "a select")});
    EXPECT_EQ(model.Sessions(), QStringList({"DEMO@test", "SCOTT@prod"}));
    using TOutcome = THistoryModel::TOutcome;
    const struct
    {
        const char* Session;
        TOutcome Outcome;
        const char* Search;
        const char* Kept;
    } cases[] = {
        {"", TOutcome::Any, "", "e,d,c select,b select,a select"},
        {"SCOTT@prod", TOutcome::Any, "", "e,c select,a select"},
        {"", TOutcome::Succeeded, "", "b select,a select"},
        {"", TOutcome::Failed, "", "d,c select"}, // a cancelled run is no failure
        {"", TOutcome::Cancelled, "", "e"},
        {"SCOTT@prod", TOutcome::Failed, "", "c select"},
        {"SCOTT@prod", TOutcome::Succeeded, "select", "a select"},
        {"DEMO@test", TOutcome::Cancelled, "", ""},
    };
    for (const auto& c : cases) {
        model.SetSessionFilter(c.Session);
        model.SetOutcomeFilter(c.Outcome);
        model.SetSearchText(c.Search);
        EXPECT_EQ(Shown(model).toStdString(), c.Kept) << c.Session << " " << int(c.Outcome) << " " << c.Search;
    }
    // A new run shows only when it passes the choices.
    model.SetSessionFilter("DEMO@test");
    model.SetOutcomeFilter(TOutcome::Any);
    model.SetSearchText("");
    model.AddEntry(Entry(6, "SCOTT@prod", "f"));
    model.AddEntry(Entry(7, "DEMO@test", "g"));
    EXPECT_EQ(Shown(model).toStdString(), "g,d,b select");

    // Typing on narrows the rows shown; a changed word searches every entry again.
    model.SetSessionFilter("");
    const struct { const char* Search; const char* Kept; } typing[] = {
        {"s", "g,f,e,d,c select,b select,a select"}, {"se", "c select,b select,a select"},
        {"se a", "a select"}, {"se", "c select,b select,a select"}, {"c", "f,e,c select,b select,a select"},
        {"e", "g,e,d,c select,b select,a select"},
    };
    for (const auto& t : typing) {
        model.SetSearchText(t.Search);
        EXPECT_EQ(Shown(model).toStdString(), t.Kept) << t.Search;
    }
}

}
