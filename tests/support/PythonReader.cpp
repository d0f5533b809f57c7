#include "support/PythonReader.h"

#include <gtest/gtest.h>

#include <QProcess>

QString RunPythonReader(const QString& program, const QString& path)
{
    QProcess python;
    python.start("/usr/bin/python3", {"-c", program, path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << QString::fromUtf8(python.readAllStandardError()).toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}
