#include "app/gui/Aplicacion.h"

#include "db/BaseDatos.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "platform/gui/EscritorioQt.h"
#include "platform/gui/MensajesQt.h"
#include "survey/gui/frmDatosTerreno.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

namespace app {

int ejecutar(int argc, char** argv) {
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TelpaVidu"));
    QApplication::setApplicationDisplayName(QStringLiteral("TelpaVidu"));

    QCommandLineParser opciones;
    opciones.setApplicationDescription(QStringLiteral(
        "TelpaVidu: evaluación simplificada de la conservación de pavimentos urbanos."));
    opciones.addHelpOption();
    const QCommandLineOption baseDatos(
        QStringLiteral("base-datos"),
        QStringLiteral("Base de datos de casos a usar (se crea si no existe)."),
        QStringLiteral("RUTA"));
    opciones.addOption(baseDatos);
    opciones.process(aplicacion);

    const QString ruta = opciones.isSet(baseDatos) ? opciones.value(baseDatos)
                                                   : platform::rutaBaseDatosPredeterminada();
    platform::MensajesQt mensajes;
    platform::RelojSistema reloj;
    platform::EscritorioQt escritorio;
    const db::Apertura apertura = db::abrirBaseDatos(ruta);
    if (!apertura.ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(apertura.error));
        mensajes.error(platform::kTituloAplicacion, apertura.error);
        return 2;
    }
    platform::Plataforma plataforma{mensajes, reloj, escritorio};
    frmDatosTerreno ventana(plataforma);
    ventana.show();
    return QApplication::exec();
}

} // namespace app
