// Where SUBSTR and INSTR look in a text, by the same rules whether it is measured in characters
// (SUBSTR, INSTR) or in the database character set's bytes (SUBSTRB, INSTRB); and how characters,
// which Oracle counts as code points, map to the UTF-16 units of a QString.
#pragma once

#include <QStringView>
#include <QtGlobal>

#include <algorithm>

// Whether text holds a character beyond the Basic Multilingual Plane (an emoji, say), which
// takes two UTF-16 units: only then do characters and units differ.
inline bool HasSurrogatePairs(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isHighSurrogate(); });
}

// How many characters text holds.
inline qsizetype CharacterCount(QStringView text)
{
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// Where the character-th character of text starts, in units; text's size when it has fewer.
inline qsizetype UnitIndex(QStringView text, qsizetype character)
{
    qsizetype unit = 0;
    for (; unit < text.size() && character > 0; --character)
        unit += text[unit].isHighSurrogate() && unit + 1 < text.size() ? 2 : 1;
    return unit;
}

// SUBSTR's position and length over a text of size units: position 0 is 1, a negative one counts
// from the end, a length below 1 gives nothing. Sets the 0-based start and the units taken;
// false when the result is Null.
inline bool SubstrWindow(qsizetype size, double position, bool hasLength, double length, qsizetype& from, qsizetype& taken)
{
    qsizetype start = qsizetype(position);
    start = start > 0 ? start - 1 : (start == 0 ? 0 : size + start);
    if (start < 0 || start >= size || (hasLength && qsizetype(length) < 1))
        return false;
    from = start;
    taken = hasLength ? qsizetype(length) : size - start;
    return true;
}

// INSTR's search for the occurrence-th part of text from position (not 0): forwards, or for a
// negative position backwards from that many units before the end. The 1-based place found, 0
// when there is none.
template <typename TText>
qsizetype FindOccurrence(const TText& text, const TText& part, qsizetype position, int occurrence)
{
    qsizetype found = -1;
    qsizetype from = position > 0 ? position - 1 : text.size() + position;
    for (int n = 0; n < occurrence; ++n) {
        found = position > 0 ? text.indexOf(part, from) : (from < 0 ? -1 : text.lastIndexOf(part, from));
        if (found < 0)
            break;
        from = position > 0 ? found + 1 : found - 1;
    }
    return found + 1;
}
