// Where SUBSTR and INSTR look in a text, by the same rules whether it is measured in characters
// (SUBSTR, INSTR) or in the database character set's bytes (SUBSTRB, INSTRB).
#pragma once

#include <QtGlobal>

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
