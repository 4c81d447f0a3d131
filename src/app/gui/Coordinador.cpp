#include "app/gui/Coordinador.h"

#include "app/Module1.h"
#include "app/gui/DialogoAcercaDe.h"
#include "costs/gui/frmCostosUnitarios.h"
#include "plan/gui/frmPlanInv.h"
#include "platform/gui/Pantalla.h"
#include "scope/AmbitoRecordado.h"
#include "survey/gui/ImportarCampana.h"
#include "survey/gui/frmDatosTerreno.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace app {

Coordinador::Coordinador(platform::Plataforma plataforma, QObject* parent)
    : QObject(parent), plataforma_(plataforma), plan_(std::make_unique<frmPlanInv>(plataforma)),
      costos_(std::make_unique<frmCostosUnitarios>(plataforma)),
      principal_(std::make_unique<frmDatosTerreno>(plataforma)) {
    QApplication::setWindowIcon(platform::iconoAplicacion());
    // The start-up writes into the other two windows, so they are connected before it runs.
    conectar();
    construirMenus();
    principal_->iniciar();
}

Coordinador::~Coordinador() = default;

void Coordinador::conectar() {
    frmDatosTerreno* p = principal_.get();
    frmPlanInv* plan = plan_.get();
    frmCostosUnitarios* costos = costos_.get();

    // The plan window shows the scope and the year; a new commune refills its lists.
    connect(p, &frmDatosTerreno::anoCambiado, plan, &frmPlanInv::fijarAno);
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

    connect(p, &frmDatosTerreno::abrirPlan, plan, &frmPlanInv::abrir);
    connect(p, &frmDatosTerreno::abrirCostos, costos, &frmCostosUnitarios::abrir);
    connect(plan, &frmPlanInv::volver, p, &frmDatosTerreno::volverAPrincipal);
    // "Corregir" leaves the plan for the main window with the project's survey in the form.
    connect(plan, &frmPlanInv::corregir, p, [p](qint64 id) {
        p->volverAPrincipal();
        p->corregirProyecto(id);
    });
    connect(p, &frmDatosTerreno::proyectosCambiados, plan, &frmPlanInv::refrescarListas);
    connect(costos, &frmCostosUnitarios::volver, p, &frmDatosTerreno::volverAPrincipal);
    connect(p, &frmDatosTerreno::terminar, this, &Coordinador::terminar);
}

// The application's commands live in the main window's menus; a new command is added here.
void Coordinador::construirMenus() {
    QMenu* archivo = principal_->menuArchivo();
    importador_ = new ImportarCampana(principal_.get(), plataforma_, Module1::conexion());
    // The plan window lists the stored projects at once, even while hidden.
    connect(importador_, &ImportarCampana::proyectosGuardados, plan_.get(), [this] {
        plan_->llenarlvw();
        plan_->ArmarProgramaComunal();
    });
    QAction* importar = archivo->addAction(QStringLiteral("&Importar campaña…"), importador_,
                                           &ImportarCampana::importar);
    importar->setObjectName(QStringLiteral("accionImportarCampana"));
    importar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    QAction* plantilla = archivo->addAction(QStringLiteral("&Descargar plantilla…"), importador_,
                                            &ImportarCampana::descargarPlantilla);
    plantilla->setObjectName(QStringLiteral("accionDescargarPlantilla"));
    archivo->addSeparator();
    QAction* salir = archivo->addAction(QStringLiteral("&Terminar"), this, &Coordinador::terminar);
    salir->setObjectName(QStringLiteral("accionTerminar"));
    salir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* ayuda = principal_->menuAyuda();
    QAction* formularios = ayuda->addAction(QStringLiteral("&Formularios Instructivos"), this,
                                            [this] { plataforma_.escritorio.mostrarAyuda(); });
    formularios->setObjectName(QStringLiteral("accionFormularios"));
    // F1 anywhere in the main window.
    formularios->setShortcut(QKeySequence(Qt::Key_F1));
    QAction* acercaDe = ayuda->addAction(QStringLiteral("&Acerca de TelpaVidu"), this,
                                         [this] { mostrarAcercaDe(principal_.get()); });
    acercaDe->setObjectName(QStringLiteral("accionAcercaDe"));
}

void Coordinador::recordarAmbito(QSettings& preferencias) {
    frmDatosTerreno* p = principal_.get();
    p->elegirAmbito(scope::leerAmbito(preferencias));
    // Every cascade ends by showing its commune, or none.
    connect(p, &frmDatosTerreno::comunaMostrada, this,
            [p, &preferencias] { scope::recordarAmbito(preferencias, p->ambitoElegido()); });
}

void Coordinador::mostrar() {
    principal_->adjustSize();
    platform::centrar(principal_.get());
    principal_->show();
}

void Coordinador::terminar() {
    // The main window closed while another is shown (by the desktop): that window ends it.
    if (plan_->isVisible())
        plan_->Cerrar();
    if (costos_->isVisible())
        costos_->Cerrar();
    QApplication::exit(0);
}

} // namespace app
