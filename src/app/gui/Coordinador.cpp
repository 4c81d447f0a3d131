/*
 * Builds the three windows and links them so that the main field-data window drives the plan
 * window and the unit-cost editor, and each "Volver" comes back to it. It also fills the main
 * window's Archivo and Ayuda menus with the operations on the case data. Those operations pick a
 * file through the desktop and act on Module1::conexion(). They report through the platform's
 * messages. Those that replace the data end in recargar(), which starts the main window again on
 * the chosen scope and refills the plan. The order is: construct, recordarAmbito, mostrar, and
 * finally terminar from the menu or the main window.
 */
#include "app/gui/Coordinador.h"

#include "app/Module1.h"
#include "app/gui/DialogoAcercaDe.h"
#include "db/Respaldo.h"
#include "db/Revision.h"
#include "evaluation/TablaIndicadores.h"
#include "formats/ListaProblemas.h"
#include "platform/Rutas.h"
#include "scope/Territorio.h"
#include "survey/Campana.h"

#include "costs/gui/frmCostosUnitarios.h"
#include "plan/gui/frmPlanInv.h"
#include "platform/gui/Pantalla.h"
#include "scope/AmbitoRecordado.h"
#include "survey/gui/ImportarCampana.h"
#include "survey/gui/frmDatosTerreno.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace app {

// Members are built in declaration order: the plan and cost windows exist before the main window.
// Members are destroyed in reverse order, so the main window, with the importer it parents, goes
// first.
Coordinador::Coordinador(platform::Plataforma plataforma, QObject* parent)
    : QObject(parent), plataforma_(plataforma), plan_(std::make_unique<frmPlanInv>(plataforma)),
      costos_(std::make_unique<frmCostosUnitarios>(plataforma)),
      principal_(std::make_unique<frmDatosTerreno>(plataforma)) {
    // Set before any window is shown, so every window, and the about dialog that draws
    // QApplication::windowIcon(), uses it.
    QApplication::setWindowIcon(platform::iconoAplicacion());
    // The start-up writes into the other two windows, so they are connected before it runs.
    conectar();
    // The importer and its anoCambiado connection are made here, before iniciar, so they follow
    // any year the start-up reports.
    construirMenus();
    principal_->iniciar();
    // The same text is shown again by recargar after the data change, and it is quoted in the
    // import's message.
    principal_->mostrarOrigenIndicadores(evaluation::textoOrigenIndicadores(Module1::conexion()));
}

Coordinador::~Coordinador() = default;

// Only connections are made here. The main window sends and the other two windows receive. The
// lambdas capture the windows' raw pointers, which live as long as this object, and use p as
// context so the connection goes with it.
void Coordinador::conectar() {
    frmDatosTerreno* p = principal_.get();
    frmPlanInv* plan = plan_.get();
    frmCostosUnitarios* costos = costos_.get();

    // The plan window shows the scope and the year; a new commune refills its lists.
    connect(p, &frmDatosTerreno::anoCambiado, plan, &frmPlanInv::fijarAno);
    // Each cascade of region, province and commune in the main window is mirrored in the plan
    // window's heading.
    connect(p, &frmDatosTerreno::regionMostrada, plan, &frmPlanInv::fijarRegion);
    connect(p, &frmDatosTerreno::provinciaMostrada, plan, &frmPlanInv::fijarProvincia);
    connect(p, &frmDatosTerreno::comunaMostrada, plan, &frmPlanInv::fijarComuna);

    // The editor's lists hold the main window's entries and follow its choices.
    connect(p, &frmDatosTerreno::regionesListadas, costos, &frmCostosUnitarios::rellenarRegiones);
    connect(p, &frmDatosTerreno::provinciasListadas, costos,
            &frmCostosUnitarios::rellenarProvincias);
    connect(p, &frmDatosTerreno::comunasListadas, costos, &frmCostosUnitarios::rellenarComunas);
    connect(p, &frmDatosTerreno::regionSeleccionada, costos,
            &frmCostosUnitarios::seleccionarRegion);
    connect(p, &frmDatosTerreno::provinciaSeleccionada, costos,
            &frmCostosUnitarios::seleccionarProvincia);
    connect(p, &frmDatosTerreno::comunaSeleccionada, costos,
            &frmCostosUnitarios::seleccionarComuna);

    // The main window never opens the other windows itself: its request reaches their abrir
    // through this connection.
    connect(p, &frmDatosTerreno::abrirPlan, plan, &frmPlanInv::abrir);
    connect(p, &frmDatosTerreno::abrirCostos, costos, &frmCostosUnitarios::abrir);
    connect(plan, &frmPlanInv::volver, p, &frmDatosTerreno::volverAPrincipal);
    // "Corregir" leaves the plan for the main window with the project's survey in the form.
    connect(plan, &frmPlanInv::corregir, p, [p](qint64 id) {
        p->volverAPrincipal();
        p->corregirProyecto(id);
    });
    // "Nueva inspección" of a section: the main window with its last survey in the form, for
    // the year chosen there; it is stored beside the earlier inspections.
    connect(plan, &frmPlanInv::nuevaInspeccion, p, [p](qint64 idTramo, qint64) {
        p->volverAPrincipal();
        p->nuevaInspeccion(idTramo);
    });
    // Keeps the plan's lists current while it is hidden, so opening it shows the projects just
    // stored.
    connect(p, &frmDatosTerreno::proyectosCambiados, plan, &frmPlanInv::refrescarListas);
    connect(costos, &frmCostosUnitarios::volver, p, &frmDatosTerreno::volverAPrincipal);
    // The main window's own end goes through Coordinador::terminar, which closes any other visible
    // window before quitting.
    connect(p, &frmDatosTerreno::terminar, this, &Coordinador::terminar);
}

// The application's commands live in the main window's menus; a new command is added here.
void Coordinador::construirMenus() {
    QMenu* archivo = principal_->menuArchivo();
    // Parented to the main window, so Qt deletes it with that window; importador_ only points to
    // it. It receives the connection as it is at this moment.
    importador_ = new ImportarCampana(principal_.get(), plataforma_, Module1::conexion());
    // Sections the campaign gives no year go to the year chosen in the main window.
    importador_->fijarAno(QString::number(principal_->anoPostulacion()));
    connect(principal_.get(), &frmDatosTerreno::anoCambiado, importador_,
            &ImportarCampana::fijarAno);
    // The plan window lists the stored projects at once, even while hidden.
    connect(importador_, &ImportarCampana::proyectosGuardados, plan_.get(), [this] {
        plan_->llenarlvw();
        plan_->ArmarProgramaComunal();
    });
    // When the chosen commune received none of them, the scope moves to the one that received
    // most, so the plan shows what was stored (the import's message names every commune).
    connect(importador_, &ImportarCampana::comunasGuardadas, this,
            [this](const QMap<QString, qint64>& comunas) {
                if (comunas.isEmpty() || comunas.contains(principal_->codigoComunaSeleccionada()))
                    return;
                if (const std::optional<scope::Ambito> a = scope::ambitoDeComuna(
                        campana::comunaPrincipal(comunas), Module1::conexion()))
                    principal_->elegirAmbito(*a);
            });
    // The slot runs on the importer, not on this object. The object name gives the action a fixed
    // identity apart from its visible text and its "&" mnemonic.
    QAction* importar = archivo->addAction(QStringLiteral("&Importar campaña…"), importador_,
                                           &ImportarCampana::importar);
    importar->setObjectName(QStringLiteral("accionImportarCampana"));
    importar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    QAction* plantilla = archivo->addAction(QStringLiteral("&Descargar plantilla…"), importador_,
                                            &ImportarCampana::descargarPlantilla);
    plantilla->setObjectName(QStringLiteral("accionDescargarPlantilla"));
    archivo->addSeparator();
    // Adds an action bound to a member of Coordinador and names it from an ASCII literal, read as
    // Latin-1.
    const auto accion = [this](QMenu* menu, const QString& texto, const char* nombre,
                               void (Coordinador::*operacion)()) {
        menu->addAction(texto, this, operacion)->setObjectName(QString::fromLatin1(nombre));
    };
    accion(archivo, QStringLiteral("Importar tabla de i&ndicadores…"), "accionImportarIndicadores",
           &Coordinador::importarIndicadores);
    accion(archivo, QStringLiteral("E&xportar tabla de indicadores…"), "accionExportarIndicadores",
           &Coordinador::exportarIndicadores);
    archivo->addSeparator();
    // Backup, restore and check act on whatever database Module1 has open when they run.
    accion(archivo, QStringLiteral("&Respaldar base de datos…"), "accionRespaldar",
           &Coordinador::respaldar);
    accion(archivo, QStringLiteral("Re&staurar base de datos…"), "accionRestaurar",
           &Coordinador::restaurar);
    accion(archivo, QStringLiteral("Com&probar base de datos…"), "accionComprobar",
           &Coordinador::comprobarBase);
    accion(archivo, QStringLiteral("Abrir &carpeta de datos"), "accionCarpetaDatos",
           &Coordinador::abrirCarpetaDatos);
    archivo->addSeparator();
    // Ctrl+Q and the menu entry both reach terminar, the same path as the main window's own end.
    QAction* salir = archivo->addAction(QStringLiteral("&Terminar"), this, &Coordinador::terminar);
    salir->setObjectName(QStringLiteral("accionTerminar"));
    salir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* ayuda = principal_->menuAyuda();
    // The help is opened by the desktop service; nothing here checks whether that worked.
    QAction* formularios = ayuda->addAction(QStringLiteral("&Formularios Instructivos"), this,
                                            [this] { plataforma_.escritorio.mostrarAyuda(); });
    formularios->setObjectName(QStringLiteral("accionFormularios"));
    // F1 anywhere in the main window.
    formularios->setShortcut(QKeySequence(Qt::Key_F1));
    // The connection is read when the action is triggered, not when the menu is built.
    QAction* acercaDe = ayuda->addAction(QStringLiteral("&Acerca de TelpaVidu"), this, [this] {
        mostrarAcercaDe(principal_.get(), Module1::conexion());
    });
    acercaDe->setObjectName(QStringLiteral("accionAcercaDe"));
}

// The stored scope is chosen before the connection is made, so only later choices are written back
// to preferencias. The lambda holds preferencias by reference.
void Coordinador::recordarAmbito(QSettings& preferencias) {
    frmDatosTerreno* p = principal_.get();
    p->elegirAmbito(scope::leerAmbito(preferencias));
    // Every cascade ends by showing its commune, or none.
    connect(p, &frmDatosTerreno::comunaMostrada, this,
            [p, &preferencias] { scope::recordarAmbito(preferencias, p->ambitoElegido()); });
}

namespace {

// These are Qt dialog filters: ";;" separates the entries and the first entry is the default.
const QString kFiltroTablas = QStringLiteral("Tablas (*.xlsx *.csv *.txt);;Todos los archivos (*)");
const QString kFiltroBases =
    QStringLiteral("Bases de datos de TelpaVidu (*.sqlite);;Todos los archivos (*)");

// A long list of problems is cut for a message box; the command line prints the first 200.
QString listaProblemas(const QStringList& problemas, qint64 total) {
    // With 40 problems and a total of 40, the box shows the first 15 and "… y 25 problemas más.".
    constexpr int kMostrados = 15;
    QStringList l = problemas.mid(0, kMostrados);
    if (total > kMostrados)
        l << QStringLiteral("… y %1 problemas más.").arg(formatos::cantidad(total - kMostrados));
    return l.join(QLatin1Char('\n'));
}

} // namespace

// Choose a table, read it, ask for its source when needed, import it, then reload the windows. Any
// cancel or refusal returns before the database is touched.
void Coordinador::importarIndicadores() {
    const QString ruta = plataforma_.escritorio.elegirParaAbrir(
        QStringLiteral("Importar tabla de indicadores"), kFiltroTablas);
    // An empty path means the dialog was cancelled.
    if (ruta.isEmpty())
        return;
    evaluation::LecturaIndicadores lectura = evaluation::leerTablaIndicadores(ruta);
    QString fuente;
    // A sound table other than the shipped one is only taken with its source.
    while (lectura.ok() && !lectura.ilustrativa) {
        const std::optional<QString> dada = plataforma_.mensajes.pedirTexto(
            QStringLiteral("Fuente de la tabla de indicadores"),
            QStringLiteral("La tabla de «%1» no es la ilustrativa que trae el programa.\n"
                           "¿De dónde proviene? Por ejemplo: Resolución Exenta N° 123 de "
                           "2026.\nSe mostrará bajo los resultados y en las planillas.")
                .arg(QFileInfo(ruta).fileName()),
            fuente);
        if (!dada)
            return; // cancelled: nothing changes
        fuente = *dada;
        const QString rechazo = evaluation::rechazoFuente(fuente);
        if (rechazo.isEmpty())
            break;
        plataforma_.mensajes.informar(platform::kTituloInformacion, rechazo);
    }
    // lectura is moved into the import and not used afterwards.
    const evaluation::ImportacionIndicadores r = evaluation::importarIndicadores(
        std::move(lectura), ruta, fuente, plataforma_.reloj.ahora(), Module1::conexion());
    // Problems in the table take precedence. With problems present, the message says the import
    // changed nothing.
    if (!r.problemas.isEmpty()) {
        plataforma_.mensajes.error(
            platform::kTituloError,
            QStringLiteral("La tabla de «%1» no se importó; no cambió nada. Problemas:\n\n%2")
                .arg(QFileInfo(ruta).fileName(), listaProblemas(r.problemas, r.totalProblemas)));
        return;
    }
    // A failed result with no problems shows its error, or else its reason for refusal.
    if (!r.ok()) {
        plataforma_.mensajes.error(platform::kTituloError, r.error.isEmpty() ? r.rechazo : r.error);
        return;
    }
    // The reload runs before the message, so the windows already show the new table. Its notice,
    // if any, ends the message.
    const QString ambito = recargar();
    plataforma_.mensajes.informar(
        platform::kTituloInformacion,
        QStringLiteral("Tabla de indicadores importada: %1 filas.\n%2\n\nLa base de datos "
                       "anterior quedó respaldada en:\n%3")
                .arg(r.filas)
                .arg(evaluation::textoOrigenIndicadores(Module1::conexion()),
                     QDir::toNativeSeparators(r.respaldo)) +
            ambito);
}

// elegirSalida gives nothing when the choice is cancelled, and then nothing is written. When
// escribir returns false it must fill error, which is shown as is. On success, the message reads
// "hecho:" followed by the native path.
void Coordinador::escribirArchivoElegido(
    const QString& titulo, const QString& sugerido, const QString& filtro,
    const std::function<bool(const platform::SalidaPermitida& salida, QString* error)>& escribir,
    const QString& hecho) {
    const std::optional<platform::SalidaPermitida> salida =
        platform::elegirSalida(plataforma_, titulo, sugerido, filtro);
    if (!salida)
        return;
    QString error;
    if (!escribir(*salida, &error)) {
        plataforma_.mensajes.error(platform::kTituloError, error);
        return;
    }
    plataforma_.mensajes.informar(platform::kTituloInformacion,
                                  hecho + QStringLiteral(":\n") +
                                      QDir::toNativeSeparators(salida->ruta()));
}

void Coordinador::exportarIndicadores() {
    escribirArchivoElegido(
        QStringLiteral("Exportar tabla de indicadores"), QStringLiteral("IndicesModificados.xlsx"),
        kFiltroTablas,
        [](const platform::SalidaPermitida& salida, QString* error) {
            return evaluation::exportarIndicadores(salida, Module1::conexion(), error);
        },
        QStringLiteral("Tabla de indicadores escrita en"));
}

void Coordinador::respaldar() {
    // The suggested name carries no colon, which Windows does not allow in file names. For
    // example, a clock at 09:05 gives "… 0905.sqlite".
    const QString fecha = plataforma_.reloj.ahora().toString(QStringLiteral("yyyy-MM-dd HHmm"));
    escribirArchivoElegido(
        QStringLiteral("Respaldar base de datos"),
        QStringLiteral("Respaldo TelpaVidu %1.sqlite").arg(fecha), kFiltroBases,
        [](const platform::SalidaPermitida& salida, QString* error) {
            // The connection is fetched when the backup is written, not when the dialog opens.
            return db::respaldar(Module1::conexion(), salida, error);
        },
        QStringLiteral("Respaldo escrito en"));
}

// Asks for the file and then for confirmation. Only a successful restore reloads the windows.
void Coordinador::restaurar() {
    const QSqlDatabase bd = Module1::conexion();
    const QString ruta = plataforma_.escritorio.elegirParaAbrir(
        QStringLiteral("Restaurar base de datos"), kFiltroBases);
    if (ruta.isEmpty())
        return;
    // A "no" returns before anything is read.
    if (!plataforma_.mensajes.preguntar(
            platform::kTituloInformacion,
            QStringLiteral("Todos los datos (proyectos, costos unitarios, indicadores) se "
                           "reemplazarán por los del respaldo «%1». La base de datos actual "
                           "quedará en la carpeta de respaldos.\n\n¿Restaurar?")
                .arg(QFileInfo(ruta).fileName())))
        return;
    const db::Restauracion r = db::restaurar(bd, ruta, plataforma_.reloj.ahora());
    if (!r.ok()) {
        plataforma_.mensajes.error(platform::kTituloError, r.error);
        return;
    }
    const QString ambito = recargar();
    plataforma_.mensajes.informar(
        platform::kTituloInformacion,
        QStringLiteral("Base de datos restaurada desde «%1».\n\nLa anterior quedó respaldada "
                       "en:\n%2")
                .arg(QFileInfo(ruta).fileName(), QDir::toNativeSeparators(r.respaldo)) +
            ambito);
}

// A wait cursor is shown while the whole file is read. Its result is recorded, and then the result
// is shown as an information or error message.
void Coordinador::comprobarBase() {
    const QSqlDatabase bd = Module1::conexion();
    // Reading a national file whole takes a few seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const db::Revision r = db::revisarIntegridad(bd);
    // The result is recorded in the file's tracking only when the review ran and the database is
    // not on a server.
    if (r.hecha && !r.servidor)
        db::SeguimientoArchivo(bd.databaseName()).revisado(r.sana());
    // The override cursor is a stack: this single restore matches the single set above. It comes
    // before the message box, so the box does not show the wait cursor.
    QApplication::restoreOverrideCursor();
    const QString texto = db::informeRevision(
        r, QStringLiteral("el archivo «%1»").arg(QDir::toNativeSeparators(bd.databaseName())),
        bd.databaseName());
    if (r.sana())
        plataforma_.mensajes.informar(platform::kTituloInformacion, texto);
    else
        plataforma_.mensajes.error(platform::kTituloError, texto);
}

// The folder is the one holding the open database file. When the desktop cannot open it, its path
// is shown instead.
void Coordinador::abrirCarpetaDatos() {
    const QString carpeta = QFileInfo(Module1::conexion().databaseName()).absolutePath();
    if (!plataforma_.escritorio.abrirArchivo(carpeta))
        plataforma_.mensajes.informar(
            platform::kTituloInformacion,
            QStringLiteral("La carpeta de datos es:\n%1").arg(QDir::toNativeSeparators(carpeta)));
}

// The scope is read before datosReemplazados and compared after it is chosen again, to see whether
// it survived the new data.
QString Coordinador::recargar() {
    const scope::Ambito antes = principal_->ambitoElegido();
    principal_->datosReemplazados();
    // Start-up again: the lists come from the database as it is now; then the scope the user
    // had chosen, so that the next section is not stored under the first commune of the list.
    principal_->iniciar();
    principal_->elegirAmbito(antes);
    const scope::Ambito despues = principal_->ambitoElegido();
    QString aviso;
    // For example, if commune A of province P in region R was chosen before and only B remains
    // after, the notice names A, P and R and says B was chosen.
    if (despues != antes)
        aviso = QStringLiteral("\n\nLa comuna elegida antes (%1, %2, %3) no está en la base de "
                               "datos; quedó elegida %4.")
                    .arg(antes.comuna, antes.provincia, antes.region, despues.comuna);
    // The plan is refilled after the scope is restored, so it lists projects for that scope.
    plan_->llenarlvw();
    plan_->ArmarProgramaComunal();
    principal_->mostrarOrigenIndicadores(evaluation::textoOrigenIndicadores(Module1::conexion()));
    return aviso;
}

// The size is adjusted before centring, so the window is centred at its final size.
void Coordinador::mostrar() {
    principal_->adjustSize();
    platform::centrar(principal_.get());
    principal_->show();
}

// The status 0 passed to exit becomes the return of QApplication::exec, which ejecutarVentanas
// passes on as the process status.
void Coordinador::terminar() {
    // The main window closed while another is shown (by the desktop): that window ends it.
    if (plan_->isVisible())
        plan_->Cerrar();
    if (costos_->isVisible())
        costos_->Cerrar();
    QApplication::exit(0);
}

} // namespace app
