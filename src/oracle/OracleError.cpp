// Construction of access layer errors.
#include "oracle/OracleError.h"

TOracleError::TOracleError(int code, const QString& message, int line, int column)
    : std::runtime_error(message.toStdString())
    , Code(code)
    , Text(message)
    , ErrorLine(line)
    , ErrorColumn(column)
{
}

TOracleError TOracleError::Make(int code, const QString& text)
{
    return TOracleError(code, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text));
}
