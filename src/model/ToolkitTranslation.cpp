#include "ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ToolkitTranslation {

bool Install(const QString &language)
{
    QCoreApplication *application = QCoreApplication::instance();
    bool installed = false;
    // The system's catalogue of the toolkit (Debian ships it combined as "qt",
    // newer systems split out "qtbase") covers what ours leaves out; it is
    // installed first, so ours, installed last, is asked first.
    if (language != QLatin1String("en")) {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const char *catalogue : {"qtbase", "qt"}) {
            auto *translator = new QTranslator(application);
            if (translator->load(QLatin1String(catalogue) + u'_' + language, folder)) {
                QCoreApplication::installTranslator(translator);
                installed = true;
                break;
            }
            delete translator;
        }
    }
    auto *own = new QTranslator(application);
    if (own->load(QStringLiteral(":/toolkit/toolkit_") + language)) {
        QCoreApplication::installTranslator(own);
        installed = true;
    } else {
        delete own;
    }
    return installed;
}

} // namespace ToolkitTranslation
