/*
 * Turns an errno value into interface text. The common reasons map to fixed text table keys; any
 * other number is formatted with the C library's words read under the "C" locale, so the
 * environment's locale never picks the language.
 */
#include "SystemError.h"

#include "TextTable.h"

#include <cerrno>
#include <cstring>
#include <locale.h>

namespace SystemError {

namespace {
// The text table key for an errno, several errors sharing one key; 0 means the table has no text
// and Text falls back to the number.
int TextNumber(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return 11630;
    case EACCES:
    case EPERM:
        return 11631;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return 11632;
    case EROFS:
        return 11633;
    case EISDIR:
        return 11634;
    case ENOTDIR:
        return 11635;
    case EEXIST:
        return 11636;
    case EIO:
        return 11637;
    case EBUSY:
        return 11638;
    case ENAMETOOLONG:
        return 11639;
    case ENXIO:
    case ENODEV:
        return 11640;
    case EPIPE:
        return 11641;
    case EFBIG:
        return 11642;
    default:
        return 0;
    }
}

QString EnglishText(int errorNumber)
{
#ifdef _WIN32
    return QString::fromLocal8Bit(std::strerror(errorNumber));
#else
    // A private "C" locale makes strerror_l give the library's untranslated words; when one cannot
    // be made, the text is empty.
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
    return TextTable::Format(11643, {QString::number(errorNumber), EnglishText(errorNumber)});
}

QString LastText()
{
    // errno is read here, so this must run before any other call can overwrite it.
    return Text(errno);
}

}
