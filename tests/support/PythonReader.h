// Reading a file the program wrote with a real reader: a Python program run on it.
#pragma once

#include <QString>

// Runs the Python program with the path as its argument and returns what it prints, trimmed.
// The system's Python is the one that holds the Debian readers scripts/install-deps installs
// (openpyxl). A program that fails fails the calling test.
QString RunPythonReader(const QString& program, const QString& path);
