#include "workspace/FindReplaceDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

template <typename T>
T* Child(QWidget& dialog, const QString& text)
{
    for (T* child : dialog.findChildren<T*>())
        if (child->text().remove('&') == text)
            return child;
    ADD_FAILURE() << "no " << text.toStdString();
    return nullptr;
}

} // namespace

TEST(FindReplaceDialog, FindDeliversTextAndOptions)
{
    TFindDialog dialog;
    dialog.SetFindText("emp");
    EXPECT_TRUE(dialog.Options().Down);
    Child<QRadioButton>(dialog, "Up")->setChecked(true);
    Child<QCheckBox>(dialog, "Match case")->setChecked(true);
    int finds = 0;
    QObject::connect(&dialog, &TFindDialog::Find, [&] { ++finds; });
    Child<QPushButton>(dialog, "Find Next")->click();
    EXPECT_EQ(finds, 1);
    const TSearchOptions options = dialog.Options();
    EXPECT_EQ(options.FindText, "emp");
    EXPECT_FALSE(options.Down);
    EXPECT_TRUE(options.MatchCase);
    EXPECT_FALSE(options.WholeWord);
}

TEST(FindReplaceDialog, ReplaceButtonsTellReplaceFromReplaceAll)
{
    TReplaceDialog dialog;
    dialog.SetFindText("emp");
    dialog.findChild<QLineEdit*>("ReplaceEdit")->setText("dept");
    Child<QCheckBox>(dialog, "Match whole word only")->setChecked(true);
    QList<bool> replaceAll;
    int finds = 0;
    QObject::connect(&dialog, &TReplaceDialog::Replace, [&] { replaceAll << dialog.Options().ReplaceAll; });
    QObject::connect(&dialog, &TReplaceDialog::Find, [&] { ++finds; });

    Child<QPushButton>(dialog, "Replace All")->click();
    Child<QPushButton>(dialog, "Replace")->click();
    Child<QPushButton>(dialog, "Find Next")->click();
    EXPECT_EQ(replaceAll, (QList<bool>{true, false}));
    EXPECT_EQ(finds, 1);
    const TSearchOptions options = dialog.Options();
    EXPECT_EQ(options.ReplaceText, "dept");
    EXPECT_TRUE(options.WholeWord);
    EXPECT_FALSE(options.ReplaceAll);
}
