// Whole numbers written out in English words, as Oracle's SP and SPTH date format suffixes write
// them ("TWO THOUSAND EIGHT", "TWENTY-THIRD"), and the ordinal endings of TH ("ST", "ND", "RD").
#pragma once

#include <QString>

// Upper-case words for 0 or more.
QString SpelledNumber(qint64 value);
// The ordinal form of the words: the last word becomes its ordinal ("TWENTY-THREE" gives
// "TWENTY-THIRD").
QString SpelledOrdinal(qint64 value);
// "ST", "ND", "RD" or "TH" for the number's ordinal.
QString OrdinalEnding(qint64 value);
