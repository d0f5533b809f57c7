// Collection methods and subscripts with Oracle's errors: a nested table's DELETE leaves a
// hole whose slot stays (EXTEND and TRIM count it), a VARRAY is dense and bounded by its limit.
#include "engine/plsql/PlsqlCollection.h"

#include "engine/EngineError.h"
#include "engine/functions/NumberText.h"

#include <cmath>

namespace {

TEngineError ValueError(const QString& detail)
{
    return TEngineError::Oracle(6502, QStringLiteral("PL/SQL: numeric or value error: %1").arg(detail));
}

TEngineError NoDataFound()
{
    return TEngineError::Oracle(1403, QStringLiteral("no data found"));
}

TEngineError OutsideLimit()
{
    return TEngineError::Oracle(6532, QStringLiteral("Subscript outside of limit"));
}

template <class TMap>
TEngineValue KeyValue(const TMap& map, typename TMap::const_iterator it)
{
    if (it == map.end())
        return TEngineValue();
    return TEngineValue(it->first);
}

} // namespace

void TPlsqlCollection::Initialise()
{
    Numbered.clear();
    Named.clear();
    Size = 0;
    IsNull = false;
}

void TPlsqlCollection::MakeNull()
{
    Initialise();
    IsNull = Kind != TPlsqlTypeDefinition::Associative;
}

void TPlsqlCollection::Append(const TPlsqlElement& element)
{
    if (Kind == TPlsqlTypeDefinition::Varray && Size >= Limit)
        throw OutsideLimit();
    IsNull = false;
    Numbered[++Size] = element;
}

void TPlsqlCollection::CheckNotNull() const
{
    if (IsNull)
        throw TEngineError::Oracle(6531, QStringLiteral("Reference to uninitialized collection"));
}

qint64 TPlsqlCollection::NumberKey(const TEngineValue& key) const
{
    double number = 0;
    switch (key.index()) {
    case 0:
        throw ValueError(QStringLiteral("NULL index table key value"));
    case 1:
        number = std::get<double>(key);
        break;
    case 2:
        return std::get<qint64>(key);
    case 4: {
        bool ok = false;
        number = std::get<QString>(key).trimmed().toDouble(&ok);
        if (!ok)
            throw ValueError(QStringLiteral("character to number conversion error"));
        break;
    }
    default:
        throw ValueError(QStringLiteral("character to number conversion error"));
    }
    return qint64(std::llround(number));
}

QString TPlsqlCollection::TextKey(const TEngineValue& key) const
{
    QString text;
    switch (key.index()) {
    case 0:
        throw ValueError(QStringLiteral("NULL index table key value"));
    case 1:
        text = NumberToText(std::get<double>(key));
        break;
    case 2:
        text = QString::number(std::get<qint64>(key));
        break;
    case 4:
        text = std::get<QString>(key);
        break;
    default:
        throw ValueError(QStringLiteral("character to number conversion error"));
    }
    if (text.isEmpty())
        throw ValueError(QStringLiteral("NULL index table key value"));
    if (text.size() > KeyLength)
        throw ValueError(QStringLiteral("character string buffer too small"));
    return text;
}

qint64 TPlsqlCollection::SlotIndex(const TEngineValue& key) const
{
    CheckNotNull();
    const qint64 index = NumberKey(key);
    if (index < 1 || (Kind == TPlsqlTypeDefinition::Varray && index > Limit))
        throw OutsideLimit();
    if (index > Size)
        throw TEngineError::Oracle(6533, QStringLiteral("Subscript beyond count"));
    return index;
}

qint64 TPlsqlCollection::Count() const
{
    CheckNotNull();
    return qint64(IndexByText ? Named.size() : Numbered.size());
}

TEngineValue TPlsqlCollection::First() const
{
    CheckNotNull();
    if (IndexByText)
        return Named.empty() ? TEngineValue() : TEngineValue(Named.begin()->first);
    return Numbered.empty() ? TEngineValue() : TEngineValue(Numbered.begin()->first);
}

TEngineValue TPlsqlCollection::Last() const
{
    CheckNotNull();
    if (IndexByText)
        return Named.empty() ? TEngineValue() : TEngineValue(Named.rbegin()->first);
    return Numbered.empty() ? TEngineValue() : TEngineValue(Numbered.rbegin()->first);
}

TEngineValue TPlsqlCollection::Next(const TEngineValue& key) const
{
    CheckNotNull();
    if (key.index() == 0)
        return TEngineValue();
    if (IndexByText)
        return KeyValue(Named, Named.upper_bound(TextKey(key)));
    return KeyValue(Numbered, Numbered.upper_bound(NumberKey(key)));
}

TEngineValue TPlsqlCollection::Prior(const TEngineValue& key) const
{
    CheckNotNull();
    if (key.index() == 0)
        return TEngineValue();
    if (IndexByText) {
        auto it = Named.lower_bound(TextKey(key));
        return it == Named.begin() ? TEngineValue() : TEngineValue(std::prev(it)->first);
    }
    auto it = Numbered.lower_bound(NumberKey(key));
    return it == Numbered.begin() ? TEngineValue() : TEngineValue(std::prev(it)->first);
}

TEngineValue TPlsqlCollection::LimitValue() const
{
    CheckNotNull();
    return Kind == TPlsqlTypeDefinition::Varray ? TEngineValue(Limit) : TEngineValue();
}

bool TPlsqlCollection::Exists(const TEngineValue& key) const
{
    if (IsNull || key.index() == 0)
        return false;
    if (IndexByText)
        return Named.count(TextKey(key)) > 0;
    return Numbered.count(NumberKey(key)) > 0;
}

void TPlsqlCollection::DeleteAll()
{
    CheckNotNull();
    Numbered.clear();
    Named.clear();
    Size = 0;
}

void TPlsqlCollection::Delete(const TEngineValue& low, const TEngineValue& high)
{
    CheckNotNull();
    if (low.index() == 0 || high.index() == 0)
        return;
    if (IndexByText) {
        const QString from = TextKey(low);
        const QString to = TextKey(high);
        if (from <= to)
            Named.erase(Named.lower_bound(from), Named.upper_bound(to));
        return;
    }
    const qint64 from = NumberKey(low);
    const qint64 to = NumberKey(high);
    if (from <= to)
        Numbered.erase(Numbered.lower_bound(from), Numbered.upper_bound(to));
}

void TPlsqlCollection::Extend(qint64 count, const TEngineValue* copyOf)
{
    CheckNotNull();
    if (count < 0)
        throw ValueError(QString());
    if (Kind == TPlsqlTypeDefinition::Varray && Size + count > Limit)
        throw OutsideLimit();
    const TPlsqlElement copy = copyOf ? Element(*copyOf) : TPlsqlElement();
    for (qint64 i = 0; i < count; ++i)
        Numbered[++Size] = copy;
}

void TPlsqlCollection::Trim(qint64 count)
{
    CheckNotNull();
    if (count < 0 || count > Size)
        throw TEngineError::Oracle(6533, QStringLiteral("Subscript beyond count"));
    Size -= count;
    Numbered.erase(Numbered.upper_bound(Size), Numbered.end());
}

const TPlsqlElement& TPlsqlCollection::Element(const TEngineValue& key) const
{
    if (IndexByText) {
        auto it = Named.find(TextKey(key));
        if (it == Named.end())
            throw NoDataFound();
        return it->second;
    }
    const qint64 index = Kind == TPlsqlTypeDefinition::Associative ? NumberKey(key) : SlotIndex(key);
    auto it = Numbered.find(index);
    if (it == Numbered.end())
        throw NoDataFound();
    return it->second;
}

TPlsqlElement& TPlsqlCollection::Slot(const TEngineValue& key)
{
    if (IndexByText)
        return Named[TextKey(key)];
    if (Kind == TPlsqlTypeDefinition::Associative)
        return Numbered[NumberKey(key)];
    return Numbered[SlotIndex(key)];
}

QList<TEngineValue> TPlsqlCollection::Keys() const
{
    CheckNotNull();
    QList<TEngineValue> keys;
    if (IndexByText)
        for (const auto& [key, element] : Named)
            keys.append(key);
    else
        for (const auto& [key, element] : Numbered)
            keys.append(key);
    return keys;
}
