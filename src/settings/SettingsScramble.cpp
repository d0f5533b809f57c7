#include "SettingsScramble.h"

namespace {
// Both keys have the high bit set, so ASCII text never scrambles into CR, LF or NUL.
constexpr char OddPositionKey = char(0xA7);
constexpr char EvenPositionKey = char(0xD3);
const QByteArray Marker = "Crypted";
const QByteArray LineEnd = "\r\n";

QByteArray Scramble(const QByteArray& bytes)
{
    QByteArray result(bytes);
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] = char(result[i] ^ (i % 2 == 0 ? OddPositionKey : EvenPositionKey));
    return result;
}
}

QByteArray CryptString(const QByteArray& line)
{
    return Marker + Scramble(line);
}

QByteArray UnCryptString(const QByteArray& line)
{
    if (line.size() <= Marker.size())
        return {};
    return Scramble(line.mid(Marker.size()));
}

QList<QByteArray> SplitSettingsLines(const QByteArray& fileBytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = fileBytes.size();
    while (start < size) {
        qsizetype end = -1;
        qsizetype next = size;
        if (fileBytes.mid(start, Marker.size()) == Marker) {
            for (qsizetype at = fileBytes.indexOf(LineEnd, start); at >= 0; at = fileBytes.indexOf(LineEnd, at + 1)) {
                const qsizetype after = at + LineEnd.size();
                if (after == size || fileBytes.mid(after, Marker.size()) == Marker) {
                    end = at;
                    next = after;
                    break;
                }
            }
            if (end < 0)
                end = size;
        } else {
            const qsizetype lf = fileBytes.indexOf('\n', start);
            end = lf < 0 ? size : lf;
            next = lf < 0 ? size : lf + 1;
            if (end > start && fileBytes[end - 1] == '\r')
                --end;
        }
        lines.append(fileBytes.mid(start, end - start));
        start = next;
    }
    return lines;
}

QByteArray JoinSettingsLines(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + LineEnd;
    return bytes;
}
