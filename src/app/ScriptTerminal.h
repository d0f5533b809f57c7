// The terminal of tarnwick-script: questions the script asks (a substitution variable without
// a value, ACCEPT, a password) go to the controlling terminal, not to standard input and
// output, so a script read from a pipe and a transcript written to a file stay apart from them.
#pragma once

#include <QString>

#include <atomic>
#include <optional>

class TScriptTerminal
{
public:
    TScriptTerminal() = default;
    TScriptTerminal(const TScriptTerminal&) = delete;
    TScriptTerminal& operator=(const TScriptTerminal&) = delete;
    ~TScriptTerminal();

    // Writes prompt to the terminal and reads one line, without echo when hide is set; no
    // value when the process has no terminal or its input ended.
    std::optional<QString> Ask(const QString& prompt, bool hide);

    // True while Ask waits for the user.
    bool Asking() const { return Waiting; }

private:
    bool Open();

    int Fd = -1;
    bool Tried = false;
    std::atomic<bool> Waiting {false};
};
