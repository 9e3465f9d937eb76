#include "ConfigFile.h"


#include "KelmData.h"
#include "LocalFile.h"
#include "SystemError.h"
#include "TextId.h"
#include "TextTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

bool KelmData::ReadConfigFile(const QString &fileName, ImageBuffer &destination)
{
    QFile file;
    if (!LocalFile::OpenForReading(fileName, file))
        return false;
    // Read into scratch first: a short file must not leave a partial image.
    std::array<char, ImageSize> scratch{};
    qint64 total = 0;
    while (total < ImageSize) {
        const qint64 got = file.read(scratch.data() + total, ImageSize - total);
        if (got <= 0)
            break;
        total += got;
    }
    if (total != ImageSize)
        return false;
    std::copy(scratch.begin(), scratch.end(), destination.begin());
    return true;
}

bool KelmData::WriteConfigFile(const ImageBuffer &source, const QString &fileName, int count, QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (fileName.isEmpty() || count < 0 || count > BufferSize)
        return fail(QString());
    // The toolkit would save a name it cannot reach under another name.
    if (!LocalFile::Reachable(fileName))
        return fail(SystemError::Text(EILSEQ));
    // Replacing by rename would put a regular file in place of a device or a
    // pipe, and would succeed on a read-only file; refuse both.
    if (ConfigFile::IsSpecial(fileName))
        return fail(TextTable::Text(11620));
    if (ConfigFile::IsReadOnly(fileName))
        return fail(SystemError::Text(EACCES));
    QSaveFile file(fileName);
    // A shared folder may let a user rewrite a file without letting him
    // create the temporary one beside it.
    file.setDirectWriteFallback(true);
    // Unbuffered: a buffered write that fails at the final flush would still
    // be committed over the target.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(SystemError::LastText());
    if (file.write(reinterpret_cast<const char *>(source.data()), count) != count) {
        const QString why = SystemError::LastText();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(SystemError::LastText());
    return true;
}

quint32 KelmData::ConfigFileSize(const QString &fileName)
{
    QFile file;
    if (!LocalFile::OpenForReading(fileName, file))
        return 0;
    const quint32 size = quint32(file.size() & 0xFFFFFFFF);
    return size == 0xFFFFFFFFu ? 0 : size;
}

namespace ConfigFile {

namespace {
bool IsLoadableLength(quint32 size)
{
    return size == quint32(ShortLength) || size == quint32(LongLength);
}

// Reads and checks into scratch, so a refused file leaves the caller's image.
int ReadChecked(const QString &fileName, ImageBuffer &image, int productTypeText)
{
    ImageBuffer scratch = image;
    if (!KelmData::ReadConfigFile(fileName, scratch))
        return 11410;
    if (!KelmData::HasKelmProductType(scratch))
        return productTypeText;
    image = scratch;
    return 0;
}
}

bool HasKelmExtension(const QString &fileName)
{
    const qsizetype separator = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const QString namePart = fileName.mid(separator + 1);
    const qsizetype dot = namePart.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && namePart.mid(dot).compare(QLatin1String(".kelm"), Qt::CaseInsensitive) == 0;
}

bool IsSpecial(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !info.isFile() && !info.isDir();
}

bool IsReadOnly(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return false;
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // The permission bits decide for root too, who may write anything.
    return !info.isWritable() || !(info.permissions() & writeBits);
}

int LoadDefault(const QString &fileName, ImageBuffer &image)
{
    return KelmData::ReadConfigFile(fileName, image) ? 0 : 11411;
}

int LoadOpened(const QString &fileName, ImageBuffer &image)
{
    if (!LocalFile::Exists(fileName))
        return TextId::FileNotFound;
    if (!IsLoadableLength(KelmData::ConfigFileSize(fileName)))
        return 11439;
    return ReadChecked(fileName, image, 11431);
}

int LoadDropped(const QString &fileName, ImageBuffer &image)
{
    const quint32 size = KelmData::ConfigFileSize(fileName);
    const bool taken = (HasKelmExtension(fileName) && size == quint32(ShortLength)) || size == quint32(LongLength);
    if (!taken)
        return 11437;
    return ReadChecked(fileName, image, 11432);
}

int LoadCommandLine(const QString &fileName, ImageBuffer &image)
{
    if (!HasKelmExtension(fileName) || !IsLoadableLength(KelmData::ConfigFileSize(fileName)))
        return 11439;
    return ReadChecked(fileName, image, 11431);
}

int SaveLength(const QString &fileName)
{
    return KelmData::ConfigFileSize(fileName) == quint32(LongLength) ? LongLength : ShortLength;
}

bool Save(ImageBuffer &image, const QString &fileName, QString *reason)
{
    const int count = SaveLength(fileName);
    if (count == LongLength)
        std::fill(image.begin() + ImageSize, image.end(), quint8(0xFF));
    return KelmData::WriteConfigFile(image, fileName, count, reason);
}

bool SaveNew(const ImageBuffer &image, const QString &folder, const QString &stem, QString &path, QString &reason)
{
    // Creating the file is the claim on its name: another process that
    // takes the same name in the same moment gets the next suffix.
    for (int n = 1; n <= MaxSuffix; ++n) {
        path = QDir(folder).filePath(n == 1 ? stem + QStringLiteral(".Kelm")
                                            : QStringLiteral("%1-%2.Kelm").arg(stem).arg(n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            const int error = errno;
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                continue;
            reason = SystemError::Text(error);
            return false;
        }
        if (file.write(reinterpret_cast<const char *>(image.data()), ImageSize) != ImageSize || !file.flush()) {
            reason = SystemError::LastText();
            file.remove();
            return false;
        }
        return true;
    }
    reason = SystemError::Text(EEXIST);
    return false;
}

}
