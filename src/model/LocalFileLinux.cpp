/*
 * Implements the LocalFile functions on Linux by carrying names as strings in which each byte that
 * is not part of a valid UTF-8 sequence stands as one character in U+DC80..U+DCFF. Decode turns
 * bytes from argv or a percent-decoded URL path into such a string, and Encode turns the string
 * back into the same bytes for stat and open. Reachable compares Encode with the toolkit's own
 * encoding to tell whether QFile can take the name as it is.
 */
#include "LocalFile.h"

#include <QFile>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LocalFile {

namespace {
constexpr char16_t EscapeBase = 0xDC00;

bool IsEscape(QChar c)
{
    // Only 0x80..0xFF are ever escaped, because a byte below 0x80 is always a whole one-byte
    // sequence; a lone 0xE9 becomes U+DCE9.
    return c.unicode() >= EscapeBase + 0x80 && c.unicode() <= EscapeBase + 0xFF;
}

// The length of the UTF-8 sequence at bytes[i], or 0 when it is not one
// (a stray or overlong byte, a surrogate, beyond U+10FFFF, cut short).
int SequenceLength(const QByteArray &bytes, qsizetype i)
{
    const auto byte = [&bytes](qsizetype at) { return quint8(bytes.at(at)); };
    const quint8 lead = byte(i);
    if (lead < 0x80)
        return 1;
    // Leads 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would go past
    // U+10FFFF; stray continuation bytes 0x80..0xBF also get 0.
    const int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    const quint8 second = byte(i + 1);
    // These bounds on the second byte reject overlong three- and four-byte forms, the surrogates
    // U+D800..U+DFFF (ED A0..BF), and values above U+10FFFF (F4 90 and up).
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

QString Decode(const QByteArray &bytes)
{
    QString name;
    qsizetype run = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (const int length = SequenceLength(bytes, i)) {
            i += length;
            continue;
        }
        // The valid run since the last escape is decoded in one piece, so "caf" then 0xE9 gives
        // "caf" followed by U+DCE9.
        name += QString::fromUtf8(bytes.sliced(run, i - run));
        name += QChar(char16_t(EscapeBase + quint8(bytes.at(i))));
        run = ++i;
    }
    return name + QString::fromUtf8(bytes.sliced(run));
}

QByteArray Encode(const QString &name)
{
    QByteArray bytes;
    qsizetype start = 0;
    // The loop goes one step past the end so that the last run is flushed; at i == size no escape
    // byte is added.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsEscape(name.at(i)))
            continue;
        bytes += QStringView(name).sliced(start, i - start).toUtf8();
        if (i < name.size())
            bytes += char(name.at(i).unicode() - EscapeBase);
        start = i + 1;
    }
    return bytes;
}

bool Status(const QString &name, struct stat &info)
{
    // An empty name is refused before stat is called.
    return !name.isEmpty() && ::stat(Encode(name).constData(), &info) == 0;
}
}

QStringList Arguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(Decode(QByteArray(argv[i])));
    return arguments;
}

QString FromUrl(const QUrl &url)
{
    // A file on another host keeps the toolkit's "//host/path".
    if (!url.isLocalFile() || !url.host().isEmpty())
        return url.toLocalFile();
    // Percent-decoding the fully encoded path gives the raw bytes of the name, which Decode then
    // escapes like an argument.
    return Decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

bool Exists(const QString &name)
{
    struct stat info;
    return Status(name, info);
}

bool IsFile(const QString &name)
{
    struct stat info;
    return Status(name, info) && S_ISREG(info.st_mode);
}

bool OpenForReading(const QString &name, QFile &file)
{
    if (name.isEmpty())
        return false;
    // Non-blocking, and the kind checked on the open file itself, so a pipe
    // put in the file's place between a check and the open cannot block.
    const int fd = ::open(Encode(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool Reachable(const QString &name)
{
    // True when the toolkit's encoding of the name gives the same bytes as Encode, so QFile given
    // this string reaches the same file.
    return QFile::encodeName(name) == Encode(name);
}

} // namespace LocalFile
