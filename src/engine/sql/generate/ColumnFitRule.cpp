// The column fit of INSERT and UPDATE: a column's declared type read as the fit its values take.
#include "engine/sql/generate/ColumnFitRule.h"

#include "engine/sql/SqlToken.h"

#include <QSet>

#include <algorithm>

namespace {

// The length of a text column and whether it counts characters: "VARCHAR2(10 CHAR)".
void TextLength(const QString& declared, int& length, bool& characters)
{
    const int open = int(declared.indexOf(u'('));
    length = 0;
    characters = false;
    if (open < 0)
        return;
    const QStringList parts = declared.mid(open + 1).section(u')', 0, 0).simplified().split(u' ');
    length = parts.value(0).toInt();
    characters = parts.value(1).compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0;
}

} // namespace

TColumnFit ColumnFitOf(const TSchemaColumn& column, const QString& user, const QString& table)
{
    TColumnFit fit;
    fit.Column = QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(user, table, column.Quoted ? column.StoredName : column.Name);
    const TDeclaredType& type = column.Type;
    const QString name = type.Name;
    if (name == QLatin1String("NUMBER")) {
        int precision = type.Precision;
        int scale = type.Scale;
        if (precision < 0 && scale == 0)
            precision = 38; // INTEGER: whole numbers of up to 38 digits
        if (precision < 0)
            scale = -1;
        fit.Kind = TColumnFit::Number;
        fit.Size = precision;
        fit.Detail = scale;
    } else if (type.Code == 12 || type.Code == 187) {
        fit.Kind = TColumnFit::Date;
        fit.Size = type.Code == 187 ? 10 + std::clamp(type.Scale, 0, 9) : 0;
    } else if (type.Code == 5) {
        static const QSet<QString> textTypes = {"VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR", "NCHAR", "CHARACTER"};
        if (!textTypes.contains(name))
            return fit;
        int length = 0;
        bool characters = false;
        TextLength(column.Declared, length, characters);
        characters = characters || type.CharacterLength;
        if (length <= 0)
            length = name.endsWith(QLatin1String("CHAR")) || name == QLatin1String("CHARACTER") ? 1 : 0;
        const bool national = name.startsWith(u'N');
        const bool padded = name == QLatin1String("CHAR") || name == QLatin1String("NCHAR") || name == QLatin1String("CHARACTER");
        fit.Kind = TColumnFit::Text;
        fit.Size = length;
        fit.Detail = (padded ? 1 : 0) | (characters || national ? 2 : 0);
    }
    return fit;
}

TFitCall FitCallOf(const TColumnFit& fit)
{
    const QString column = MakeString(fit.Column).Text;
    switch (fit.Kind) {
    case TColumnFit::None:
        return {};
    case TColumnFit::Number:
        return {QStringLiteral("ora_fit_number"), QStringLiteral(", %1, %2, %3").arg(fit.Size).arg(fit.Detail).arg(column)};
    case TColumnFit::Date:
        return {QStringLiteral("ora_fit_date"), QStringLiteral(", %1, %2").arg(fit.Size).arg(column)};
    case TColumnFit::Text:
        return {QStringLiteral("ora_fit_text"), QStringLiteral(", %1, %2, %3").arg(fit.Size).arg(fit.Detail).arg(column)};
    }
    return {};
}
