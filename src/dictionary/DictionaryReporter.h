// What a dictionary load reports to the rest of the program, on the UI thread: the status text
// of the main window and the load's completion. The coordinator implements it.
#pragma once

#include <QString>

class TThreadUpdateDictionary;

class TDictionaryReporter
{
public:
    virtual ~TDictionaryReporter() = default;
    virtual void SetDictionaryStatus(const QString& text) = 0;
    // tabId: the tab whose own session was read, or -1 for the main session; message: empty,
    // "breaked" after a cancel, or the error that ended the load.
    virtual void DictionaryLoadFinished(TThreadUpdateDictionary* loader, int tabId, bool cancelled,
                                        const QString& message) = 0;
};
