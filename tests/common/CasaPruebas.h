#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

namespace pruebas {

// A home folder of the test's own while it lives: the shipped templates in its data folder,
// where the windows' exports find them, and the user's settings (the folder of the last export)
// in its configuration folder. The environment is restored at the end.
class CasaPruebas {
public:
    CasaPruebas() {
        const QString datos = casa_.filePath(QStringLiteral("datos/telpavidu"));
        if (!QDir().mkpath(datos))
            qFatal("no se pudo crear %s", qPrintable(datos));
        for (const char* plantilla : {"FichaProyecto.xlsx", "PostulacionComunal.xlsx"})
            if (!QFile::copy(QStringLiteral(TELPA_DIR_FUENTES "/templates/") +
                                 QLatin1String(plantilla),
                             datos + QLatin1Char('/') + QLatin1String(plantilla)))
                qFatal("no se pudo copiar %s", plantilla);
        for (int i = 0; i < 3; ++i)
            antes_[i] = qgetenv(kVariables[i]);
        qputenv("HOME", casa_.path().toUtf8());
        qputenv("XDG_DATA_HOME", casa_.filePath(QStringLiteral("datos")).toUtf8());
        qputenv("XDG_CONFIG_HOME", ruta(QStringLiteral("config")).toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           ruta(QStringLiteral("config")));
    }
    ~CasaPruebas() {
        for (int i = 0; i < 3; ++i)
            qputenv(kVariables[i], antes_[i]);
    }
    CasaPruebas(const CasaPruebas&) = delete;
    CasaPruebas& operator=(const CasaPruebas&) = delete;

    QString path() const { return casa_.path(); }
    QString ruta(const QString& relativa) const { return casa_.filePath(relativa); }

private:
    static constexpr const char* kVariables[3] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    QTemporaryDir casa_;
    QByteArray antes_[3];
};

} // namespace pruebas
