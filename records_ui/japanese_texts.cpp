/*
 * Sets Japan's locale as the default and loads Qt's Japanese catalogue from Qt's translations
 * folder, installing it on the application only when the load succeeds.
 */
#include "records_ui/japanese_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace stampora::records_ui {

bool speakJapanese(QCoreApplication& app)
{
    const QLocale japan(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japan);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* texts = new QTranslator(&app);
    // The file looked for is named from the prefix, the separator and the locale's language, as
    // the warning shows.
    if (!texts->load(japan, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning("Qt の日本語の訳が見つかりません: %s/qtbase_ja.qm（qt6-translations-l10n）",
                 qUtf8Printable(folder));
        // A translator that failed to load is deleted at once rather than left as an unused child
        // of app.
        delete texts;
        return false;
    }
    QCoreApplication::installTranslator(texts);
    return true;
}

} // namespace stampora::records_ui
