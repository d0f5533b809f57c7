#include "workspace/CommentText.h"

#include <gtest/gtest.h>

TEST(CommentTextTest, CommentWrapsTheSelectionAndAnEmptyOneGivesTheBareMarkers)
{
    EXPECT_EQ(CommentText("select 1"), "/*select 1*/");
    EXPECT_EQ(CommentText(""), "/**/");
}

TEST(CommentTextTest, UncommentRemovesTheFirstOpeningAndTheLastClosingMarkerOrSaysWhatIsMissing)
{
    struct TCase
    {
        QString Selection;
        QString Text;
        QString Error;
    };
    const TCase cases[] = {
        {"/**/", "", ""},
        {"  /* a */ ", "   a  ", ""},
        {"/* x */ y */", " x */ y ", ""},
        {"/*a/*b*/c*/", "a/*b*/c", ""},
        {"\t\r\n/*x*/\r\n", "\t\r\nx\r\n", ""},
        {"select 1 */", "", "Selected text must start with a /*"},
        {"", "", "Selected text must start with a /*"},
        {"/* select 1", "", "Selected text must end with a */"},
        {"/*/", "", "Selected text must start with a /* and end with a */"},
        {"  /*/ ", "", "Selected text must start with a /* and end with a */"},
    };
    for (const TCase& c : cases) {
        const TUncommentResult result = UncommentText(c.Selection);
        EXPECT_EQ(result.Text, c.Text) << c.Selection.toStdString();
        EXPECT_EQ(result.Error, c.Error) << c.Selection.toStdString();
    }
}
