// Entry of every test executable: the application object is created here, the UI suite's on
// Qt's offscreen platform, so tests need no display and no environment variable.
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
