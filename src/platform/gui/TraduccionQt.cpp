/*
 * Loads Qt's own catalogue for Chilean Spanish and installs it on the application.
 */
#include "platform/gui/TraduccionQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

QTranslator* instalarTraduccionQt(QCoreApplication& aplicacion) {
    // Parented to the application, so an installed translator lives as long as it does; on any
    // failure it is deleted here and null is returned.
    auto* traductor = new QTranslator(&aplicacion);
    if (traductor->load(QLocale(QLocale::Spanish, QLocale::Chile), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(traductor))
        return traductor;
    delete traductor;
    return nullptr;
}

} // namespace platform
