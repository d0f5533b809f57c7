// English number words for the date format suffixes.
#include "engine/functions/SpelledNumber.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

const char* const Units[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN",
                             "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* const Tens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// Words for 1 to 999.
QString BelowThousand(int value)
{
    QStringList words;
    if (value >= 100) {
        words << QStringLiteral("%1 HUNDRED").arg(QLatin1String(Units[value / 100]));
        value %= 100;
    }
    if (value >= 20)
        words << QLatin1String(Tens[value / 10]) + (value % 10 ? u'-' + QLatin1String(Units[value % 10]) : QString());
    else if (value > 0)
        words << QLatin1String(Units[value]);
    return words.join(u' ');
}

// The ordinal of one number word.
QString OrdinalWord(const QString& word)
{
    static const QHash<QString, QString> irregular = {{"ONE", "FIRST"},   {"TWO", "SECOND"}, {"THREE", "THIRD"},  {"FIVE", "FIFTH"},
                                                      {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
    if (const auto it = irregular.constFind(word); it != irregular.constEnd())
        return *it;
    if (word.endsWith(u'Y'))
        return word.chopped(1) + QStringLiteral("IETH");
    return word + QStringLiteral("TH");
}

} // namespace

QString SpelledNumber(qint64 value)
{
    if (value == 0)
        return QStringLiteral("ZERO");
    static const char* const scales[] = {"", " THOUSAND", " MILLION", " BILLION", " TRILLION", " QUADRILLION", " QUINTILLION"};
    QStringList groups;
    for (int scale = 0; value > 0; ++scale, value /= 1000)
        if (value % 1000)
            groups.prepend(BelowThousand(int(value % 1000)) + QLatin1String(scales[scale]));
    return groups.join(u' ');
}

QString SpelledOrdinal(qint64 value)
{
    const QString words = SpelledNumber(value);
    // The last word, or the part after the hyphen of "TWENTY-THREE".
    const qsizetype cut = std::max(words.lastIndexOf(u' '), words.lastIndexOf(u'-')) + 1;
    return words.left(cut) + OrdinalWord(words.mid(cut));
}

QString OrdinalEnding(qint64 value)
{
    const qint64 lastTwo = value % 100;
    if (lastTwo >= 11 && lastTwo <= 13)
        return QStringLiteral("TH");
    switch (value % 10) {
    case 1:
        return QStringLiteral("ST");
    case 2:
        return QStringLiteral("ND");
    case 3:
        return QStringLiteral("RD");
    default:
        return QStringLiteral("TH");
    }
}
