// Passwords of the logon history in the desktop keyring (the Secret Service on Linux, the
// platform's credential store elsewhere) through QtKeychain, under the service "Tarnwick" and
// the history entry as the key. The calls wait for the keyring's answer, at most a few seconds;
// QtKeychain's clear-text fallback is never enabled.
#pragma once

#include <QString>

#include <functional>

class QObject;

enum class TKeyringStatus { Ok, NotFound, Unavailable };

struct TKeyringRead
{
    TKeyringStatus Status = TKeyringStatus::Unavailable;
    QString Password;
};

class TPasswordKeyring
{
public:
    static TKeyringRead Read(const QString& key);
    // Starts a read without waiting for it: done is called once on this thread, with the
    // keyring's answer or, after TimeoutMs, with Unavailable; never after context is gone.
    static void ReadInBackground(const QString& key, QObject* context, std::function<void(const TKeyringRead&)> done);
    static TKeyringStatus Write(const QString& key, const QString& password);
    static TKeyringStatus Remove(const QString& key);
    // Longest wait for one answer of the keyring.
    static constexpr int TimeoutMs = 5000;
};
