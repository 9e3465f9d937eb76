#include "SystemError.h"

#include "TextTable.h"

#include <cerrno>
#include <cstring>
#include <locale.h>

namespace SystemError {

namespace {
int TextNumber(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return 11730;
    case EACCES:
    case EPERM:
        return 11731;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return 11732;
    case EROFS:
        return 11733;
    case EISDIR:
        return 11734;
    case ENOTDIR:
        return 11735;
    case EEXIST:
        return 11736;
    case EIO:
        return 11737;
    case EBUSY:
        return 11738;
    case ENAMETOOLONG:
        return 11739;
    case ENXIO:
    case ENODEV:
        return 11740;
    case EPIPE:
        return 11741;
    case EFBIG:
        return 11742;
    default:
        return 0;
    }
}

QString EnglishText(int errorNumber)
{
#ifdef _WIN32
    return QString::fromLocal8Bit(std::strerror(errorNumber));
#else
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (!c)
        return QString();
    const QString text = QString::fromLocal8Bit(strerror_l(errorNumber, c));
    freelocale(c);
    return text;
#endif
}
}

QString Text(int errorNumber)
{
    if (const int number = TextNumber(errorNumber))
        return TextTable::Text(number);
    return TextTable::Format(11743, {QString::number(errorNumber), EnglishText(errorNumber)});
}

QString LastText()
{
    return Text(errno);
}

}
