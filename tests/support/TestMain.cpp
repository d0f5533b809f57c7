// Entry of every test executable: the application object is created here, the UI suite's on
// Qt's offscreen platform, so tests need no display and no environment variable.
#include "oracle/OracleHomes.h"

#include <gtest/gtest.h>

#if TARNWICK_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <vector>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The only Oracle client tests find is the stand-in client library built beside them, so
    // the machine's installations (if any) never change an outcome.
    TOracleHomeSearch search;
    search.LibraryPath = QStringLiteral(TARNWICK_STANDIN_DIR);
    SetOracleHomeSearch(search);
    std::vector<char*> args(argv, argv + argc);
#if TARNWICK_TEST_GUI
    static char platformOption[] = "-platform";
    static char platformName[] = "offscreen";
    args.push_back(platformOption);
    args.push_back(platformName);
#endif
    int appArgc = static_cast<int>(args.size());
    args.push_back(nullptr);
#if TARNWICK_TEST_GUI
    QApplication app(appArgc, args.data());
#else
    QCoreApplication app(appArgc, args.data());
#endif
    return RUN_ALL_TESTS();
}
