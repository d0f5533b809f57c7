// Construction of engine errors.
#include "engine/EngineError.h"

TEngineError::TEngineError(int code, const QString& message, int line, int column)
    : std::runtime_error(message.toStdString())
    , Code(code)
    , Message(message)
    , Line(line)
    , Column(column)
{
}

TEngineError TEngineError::Oracle(int code, const QString& text, int line, int column)
{
    return TEngineError(code, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text), line, column);
}

TEngineError OutOfMemoryError()
{
    return TEngineError::Oracle(4030, QStringLiteral("out of process memory"));
}

TEngineError NotADatabaseError(const QString& path)
{
    return TEngineError::Oracle(27048, QStringLiteral("\"%1\" is not a database file, or it is damaged").arg(path));
}

TEngineError ReadOnlyError(const QString& path)
{
    return TEngineError::Oracle(16000, QStringLiteral("database open for read-only access: \"%1\" cannot be written").arg(path));
}

bool ParseOracleMessage(const QString& message, int& code)
{
    if (!message.startsWith(QLatin1String("ORA-")) || message.size() < 10 || message[9] != u':')
        return false;
    bool ok = false;
    code = message.mid(4, 5).toInt(&ok);
    return ok;
}

void LineAndColumn(const QString& text, int offset, int& line, int& column)
{
    line = 1;
    column = 1;
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == u'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}
