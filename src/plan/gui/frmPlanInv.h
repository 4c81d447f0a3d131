#pragma once

#include "plan/PlanInversion.h"
#include "platform/Plataforma.h"
#include "survey/Reevaluacion.h"

#include <QWidget>

#include <functional>
#include <optional>

class PestanaGraficos;
class PestanaRed;
class ReevaluarProyectos;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace fields {
class Campos;
}

namespace plan {
class ModeloFicha;
class ModeloPrograma;
} // namespace plan

// Investment-plan window: the commune's projects, the programme and its exports.
// Created hidden at start-up; shown and hidden, never reloaded.
class frmPlanInv : public QWidget {
    Q_OBJECT

public:
    explicit frmPlanInv(platform::Plataforma plataforma, QWidget* parent = nullptr);

    // Scope written by the main window; a new commune refills both lists at once.
    void fijarRegion(const QString& nombre);
    void fijarProvincia(const QString& nombre);
    void fijarComuna(const QString& nombre);
    void fijarAno(const QString& ano);

    // Opened from the main window: "Ficha de Proyectos" and its list.
    void abrir();
    // Rebuilds the project list of the commune and the marked-project line.
    void llenarlvw();
    // Rebuilds the programme list of the commune with its stored ticks.
    void ArmarProgramaComunal();
    // Ends the application at once (closing the main window while this one is shown).
    void Cerrar();
    // Both lists again after a project was removed or replaced; ticks not yet stored stay.
    void refrescarListas();

    // Project number of the marked project; 0 when none is marked.
    qint64 proyectoMarcado() const;

    // "Reevaluar proyectos…", with its confirmation.
    ReevaluarProyectos* reevaluador() const { return reevaluador_; }

signals:
    void volver();
    // "Corregir": the window is left, and the main window takes the project's survey.
    void corregir(qint64 idProyecto);
    // "Nueva inspección" of a section, from "Tramos de la comuna" or a project's menu: the window
    // is left, and the main window is to open its form with the section's last survey.
    void nuevaInspeccion(qint64 idTramo, qint64 ultimoProyecto);

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void construir();
    QWidget* construirFicha();
    QWidget* construirPrograma();

    void fichaProyectosElegida();
    void menuFicha(const QPoint& punto);
    void corregirElegido();
    void eliminarElegido();
    // Before leaving: true when the window may go (ticks stored, or given up on purpose).
    bool puedeSalir();
    // Ticks or budget changed on screen since the programme was read or stored.
    bool cambiosSinGuardar() const;
    bool presupuestoCambiado() const;
    // Stores the ticks and the budget on screen. NoGuardado: nothing could be stored (the user
    // was told why); Recargado: stored beside another user's changes, and the list reloaded.
    enum class Guardado { NoGuardado, Guardado, Recargado };
    Guardado guardarProgramacion();
    // The budget stored for the commune and year shown, read into the budget field.
    void cargarPresupuesto();
    void mostrarPresupuestoGuardado();
    // Application year shown; 0 when there is none.
    int anoPostulacion() const;
    // The year whose projects the lists show; every year's when none is chosen.
    std::optional<int> anoDeLasListas() const;
    // The programme export is offered whenever a project is ticked on screen.
    void habilitarExportarPrograma();
    void programaComunalElegido();
    void volverElegido();
    void refrescarProyectoMarcado();
    void fijarProyectoMarcado(const QString& texto);
    void graficosElegido();
    // "Estado de la red": the commune's network per year, read anew each time it is chosen.
    void estadoRedElegido();
    // "Historial": the history of the marked project's section.
    void historialElegido();
    void nuevaInspeccionElegida();
    void pedirNuevaInspeccion(qint64 tramo, qint64 ultimoProyecto);
    void dejarPorElFormulario();
    // "Tramos…": the commune's section list; the lists are read again after a rename or merge.
    void tramosElegido();
    // "Ejecutada…": the marked project's executed work, stored or removed in its dialog.
    void ejecutadaElegido();
    // "Pendientes de años anteriores…": the commune's pending projects offered for the year
    // shown, or a message that there is none.
    void pendientesElegido();
    // Marks the project `idProyecto` in the project list when it is shown.
    void marcarProyecto(qint64 idProyecto);
    // Only `visible` of the four panels is shown.
    void mostrarPanel(QWidget* visible);
    void recalcularCosto();
    // "Seleccionar por B/C" or "Selección óptima" over the budget typed.
    void seleccionar(bool optima);
    void filtrar();
    void marcarCorte();
    void buscarCalle(const QString& texto);
    static void cederEspacio(QTreeView* lista, int columnas, std::initializer_list<int> textos,
                             int minimoCaracteres);
    static void ajustarColumnas(QTreeView* lista, int columnas,
                                const std::function<QString(int)>& textoMasLargo);
    // The projects behind, for the lists' "Cálculo" column: read once when both are refilled.
    QHash<qint64, survey::Vigencia> vigencias() const;
    // Both lists refilled from one reading of the commune's projects.
    void rellenarAmbas();
    void cmdGuardar_Click();
    void obExportarExcel_Click();
    void obExportarProgr_Click();
    // The workbook goes where the user chooses, and the window says where it went.
    void exportarFicha(qint64 idProyecto);
    void exportarPrograma();

    platform::Plataforma plataforma_;
    plan::ModeloFicha* modeloFicha_ = nullptr;
    plan::ModeloPrograma* modeloPrograma_ = nullptr;
    // The programme's ticks as last read or stored, to store only the user's changes.
    QList<plan::Marca> mostradas_;

    // "Ámbito Territorial" and the year, written by the main window.
    QLabel* lblRegion = nullptr;
    QLabel* lblProvincia = nullptr;
    QLabel* lblComuna = nullptr;
    QLabel* lblAnoPostu = nullptr;

    QButtonGroup* grupoSelectores = nullptr;
    QPushButton* obFichaProyecto = nullptr;
    QPushButton* obProgrComunal = nullptr;
    QPushButton* obGraficos = nullptr;
    QPushButton* obEstadoRed = nullptr;
    QPushButton* obTerminar = nullptr;
    QPushButton* cmdReevaluar = nullptr;
    QPushButton* cmdTramos = nullptr;
    QPushButton* cmdPendientes = nullptr;
    ReevaluarProyectos* reevaluador_ = nullptr;

    // "Ficha de Proyectos".
    QWidget* Picture1 = nullptr;
    QLineEdit* txtBuscarCalle = nullptr;
    QTreeView* lvwVisorProyecto = nullptr;
    QLabel* lblVisorSelecc = nullptr;
    QPushButton* obExportarExcel = nullptr;
    QPushButton* cmdCorregir = nullptr;
    QPushButton* cmdEliminar = nullptr;
    QPushButton* cmdHistorial = nullptr;
    QPushButton* cmdEjecutada = nullptr;

    // "Programa Comunal".
    QWidget* Picture2 = nullptr;
    QTreeView* lvwVisorSeleccion = nullptr;
    QPushButton* cmdGuardar = nullptr;
    QPushButton* obExportarProgr = nullptr;
    QLabel* lblCostoProgr = nullptr;
    fields::Campos* campos_ = nullptr;
    QLineEdit* txtPresupuesto = nullptr;
    QPushButton* cmdSeleccionBC = nullptr;
    QPushButton* cmdSeleccionOptima = nullptr;
    QPushButton* cmdMarcarTodos = nullptr;
    QPushButton* cmdDesmarcarTodos = nullptr;
    QLineEdit* txtFiltroCalle = nullptr;
    QComboBox* cbxFiltroAccion = nullptr;
    QLabel* lblResumen = nullptr;

    // "Gráficos".
    PestanaGraficos* pestanaGraficos = nullptr;
    // "Estado de la red".
    PestanaRed* pestanaRed = nullptr;
    // Ticks changed on screen since the programme was read or stored.
    bool ticksSinGuardar_ = false;
    std::optional<QHash<qint64, survey::Vigencia>> vigenciasDelRelleno_;
    std::optional<plan::ListasComuna> listasDelRelleno_;
    // The budget stored for the commune and year shown (none: no budget).
    std::optional<double> presupuestoGuardado_;
};
