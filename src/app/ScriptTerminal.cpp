#include "ScriptTerminal.h"

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

TScriptTerminal::~TScriptTerminal()
{
    if (Fd >= 0)
        ::close(Fd);
}

bool TScriptTerminal::Open()
{
    if (!Tried) {
        Tried = true;
        Fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    }
    return Fd >= 0;
}

std::optional<QString> TScriptTerminal::Ask(const QString& prompt, bool hide)
{
    if (!Open())
        return std::nullopt;
    const QByteArray text = prompt.toLocal8Bit();
    if (!text.isEmpty() && ::write(Fd, text.constData(), size_t(text.size())) < 0)
        return std::nullopt;
    termios saved {};
    const bool silent = hide && tcgetattr(Fd, &saved) == 0;
    if (silent) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(Fd, TCSANOW, &quiet);
    }
    Waiting = true;
    QByteArray line;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(Fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ended = line.isEmpty();
            break;
        }
        if (c == '\n')
            break;
        line += c;
    }
    Waiting = false;
    if (silent) {
        tcsetattr(Fd, TCSANOW, &saved);
        (void)!::write(Fd, "\n", 1);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    if (ended)
        return std::nullopt;
    return QString::fromLocal8Bit(line);
}
