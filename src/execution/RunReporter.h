// What a run reports to the rest of the program, on the UI thread: the tab's run-state image
// and the completion. The coordinator implements it; tests observe a run through it.
#pragma once

#include <QString>

class TRunReporter
{
public:
    virtual ~TRunReporter() = default;
    virtual void SetRunImage(int tabId, int image) = 0;
    virtual void ExecutionFinished(int tabId, const QString& message, const QString& elapsedText, int rowCount) = 0;
};
