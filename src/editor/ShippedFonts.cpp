#include "ShippedFonts.h"

#include <QDir>
#include <QFontDatabase>

QStringList LoadShippedFonts(const QString &programFolder)
{
    QStringList families;
    const QDir fonts(programFolder + QStringLiteral("/fonts"));
    for (const QString &name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name)) {
        // A file that is no font is passed over: the toolkit's own then stands in.
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(name));
        if (id >= 0)
            families += QFontDatabase::applicationFontFamilies(id);
    }
    families.removeDuplicates();
    return families;
}
