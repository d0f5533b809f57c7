#include "widgets/HelpWindow.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>

namespace {

QStringList GuidePages()
{
    TfrmHelp loader; // registers the guide's resources
    QStringList pages;
    QDirIterator it(":/help", {"*.html"}, QDir::Files);
    while (it.hasNext())
        pages << it.next();
    return pages;
}

} // namespace

// A broken link in the guide leaves the user on an empty page, so every link must name a page
// that exists, and every page must carry the title the window shows.
TEST(HelpWindow, EveryGuidePageHasATitleAndEveryLinkLeadsToAPage)
{
    const QStringList pages = GuidePages();
    ASSERT_GE(pages.size(), 2);
    const QRegularExpression link(R"(href="([^"#:]+)(#[^"]*)?")");
    for (const QString& page : pages) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QRegularExpression("<title>[^<]+</title>"))) << page.toStdString();
        for (auto match = link.globalMatch(text); match.hasNext();) {
            const QString target = ":/help/" + match.next().captured(1);
            EXPECT_TRUE(QFile::exists(target)) << page.toStdString() << " links to " << target.toStdString();
        }
    }
}

TEST(HelpWindow, TopicsOpenTheirPageAndAnUnknownTopicOpensTheContents)
{
    const struct
    {
        const char* Topic;
        const char* Title;
    } cases[] = {
        {"Logon", "Logging on"},
        {HelpContentsTopic, "Tarnwick user guide"},
        {"No_such_topic", "Tarnwick user guide"},
    };
    TfrmHelp help;
    for (const auto& c : cases) {
        help.ShowTopic(c.Topic);
        EXPECT_EQ(help.Browser()->documentTitle(), c.Title) << c.Topic;
        EXPECT_EQ(help.windowTitle(), QString(c.Title) + " - Tarnwick Help") << c.Topic;
    }
}

TEST(HelpWindow, FollowingALinkShowsTheLinkedPage)
{
    TfrmHelp help;
    help.ShowTopic(HelpContentsTopic);
    help.Browser()->setSource(QUrl("Logon.html"));
    EXPECT_EQ(help.Browser()->documentTitle(), "Logging on");
    help.Browser()->backward();
    EXPECT_EQ(help.Browser()->documentTitle(), "Tarnwick user guide");
}
