/*
 * Runs the investment-plan window for one commune and one application year, where a row of
 * exclusive selector buttons switches four panels that share one place: the evaluated-project
 * list, the programme list with its ticks and budget, the charts and the network state. The main
 * window writes the scope through fijarRegion, fijarProvincia, fijarComuna and fijarAno, and a new
 * commune or year refills both lists through rellenarAmbas. rellenarAmbas reads the validities and
 * both lists once and hands them to llenarlvw and ArmarProgramaComunal through listasDelRelleno_
 * and vigenciasDelRelleno_, then drops them. Unsaved work is ticksSinGuardar_ together with a
 * budget that differs from presupuestoGuardado_. Every way out (Volver, correcting, a new
 * inspection, a forced close) first passes puedeSalir, which offers to store it through
 * guardarProgramacion. mostradas_ keeps the ticks as last read or stored, so saving and refreshing
 * can tell which ticks the user changed.
 */
#include "plan/gui/frmPlanInv.h"

#include "app/Module1.h"
#include "fields/TextoNumero.h"
#include "fields/gui/Campos.h"
#include "plan/DatosGraficos.h"
#include "plan/Ejecuciones.h"
#include "plan/ExportarFicha.h"
#include "plan/ExportarPrograma.h"
#include "plan/PlanInversion.h"
#include "plan/PlanModelos.h"
#include "plan/RedAnual.h"
#include "plan/Seleccion.h"
#include "plan/Vigencias.h"
#include "plan/gui/BuscarCalle.h"
#include "plan/gui/DialogoEjecutada.h"
#include "plan/gui/DialogoHistorial.h"
#include "plan/gui/DialogoPendientes.h"
#include "plan/gui/PestanaGraficos.h"
#include "plan/gui/PestanaRed.h"
#include "plan/gui/ReevaluarProyectos.h"
#include "plan/gui/VentanaTramos.h"
#include "platform/Salidas.h"
#include "platform/gui/Accesibilidad.h"
#include "platform/gui/Pantalla.h"
#include "scope/Territorio.h"
#include "survey/Correccion.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sizes are given in twips, as the window was drawn; 1440 twips make one logical inch.
int twips(const QWidget* w, int t) {
    // Worked example: at 96 logical dpi, 2535 twips give qRound(2535 * 96 / 1440) = 169 pixels,
    // and 480 twips give 32.
    return qRound(t * w->logicalDpiX() / 1440.0);
}

// A heading label: the parent's font in bold, with no other change.
QLabel* titulo(const QString& texto, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A command of a tab's button row; its tooltip is also what a screen reader describes.
QPushButton* comando(const char* nombre, const QString& texto, const QString& tooltip,
                     QWidget* padre, QBoxLayout* fila) {
    // The button is created in the given row layout, and its object name lets it be found by name.
    // Callers connect its clicked signal themselves.
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    b->setToolTip(tooltip);
    b->setAccessibleDescription(tooltip);
    fila->addWidget(b);
    return b;
}

// Value labels: white background, a single border and dark-blue text.
QLabel* etiquetaValor(const char* nombre, QWidget* padre) {
    // A read-only value box. Its text can be selected with the mouse but not edited, and its
    // height is fixed so a row of these does not grow with the window.
    auto* l = new QLabel(padre);
    l->setObjectName(QLatin1String(nombre));
    l->setFrameShape(QFrame::Box);
    l->setLineWidth(1);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::darkBlue);
    l->setPalette(p);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return l;
}

// A checkable button. The selectors use it inside their exclusive group; the two export buttons
// are pushed down by a click and released again by their click handlers.
QPushButton* botonConEstado(const char* nombre, const QString& texto, const QString& tooltip,
                            QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    b->setToolTip(tooltip);
    b->setAccessibleDescription(tooltip);
    b->setCheckable(true);
    return b;
}

// A flat, read-only list built on a tree view: no root decoration, one whole row selected at a
// time, and no editing. Columns keep their order, and the last one does not stretch, because the
// window sizes them itself.
QTreeView* lista(const char* nombre, const QString& tooltip, QWidget* padre) {
    auto* v = new QTreeView(padre);
    v->setObjectName(QLatin1String(nombre));
    v->setToolTip(tooltip);
    v->setAccessibleDescription(tooltip);
    v->setRootIsDecorated(false);
    v->setItemsExpandable(false);
    // Uniform heights keep ten thousand rows as quick as ten.
    v->setUniformRowHeights(true);
    v->setAllColumnsShowFocus(true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->header()->setStretchLastSection(false);
    v->header()->setSectionsMovable(false);
    return v;
}

// The cut-line row stands apart from the projects: bold dark red on a pale red band.
class DelegadoCorte : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The default style is computed first. Only rows whose model answers true for RolCorte then
    // get the bold dark-red text on the pale band; every other row keeps the default look.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        if (!i.data(plan::ModeloPrograma::RolCorte).toBool())
            return;
        o->font.setBold(true);
        o->palette.setColor(QPalette::Text, QColor(139, 0, 0));
        o->backgroundBrush = QColor(255, 228, 228);
    }
};

// An exclusive group keeps its checked button down; lifting it needs the group's leave.
void soltar(QPushButton* b) {
    // The group is made non-exclusive just long enough to uncheck the button, then made exclusive
    // again. A button with no group, or with a non-exclusive group, is simply unchecked.
    QButtonGroup* g = b->group();
    const bool exclusivo = g && g->exclusive();
    if (exclusivo)
        g->setExclusive(false);
    b->setChecked(false);
    if (exclusivo)
        g->setExclusive(true);
}

} // namespace

// The window hints ask only for a title bar and a minimize button. A close that still arrives from
// the desktop goes through closeEvent.
frmPlanInv::frmPlanInv(platform::Plataforma plataforma, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint),
      plataforma_(plataforma) {
    setObjectName(QStringLiteral("frmPlanInv"));
    setWindowTitle(QStringLiteral("Plan de Inversiones"));
    // Both models must exist before construir, because construir attaches them to their views.
    modeloFicha_ = new plan::ModeloFicha(this);
    modeloPrograma_ = new plan::ModeloPrograma(this);
    construir();
    // Window load: both lists are empty, so both exports start disabled.
    fijarProyectoMarcado({});
    habilitarExportarPrograma();
}

// ---------------------------------------------------------------------------------------------
// Layout

void frmPlanInv::construir() {
    // Builds the window from top to bottom: the scope and application-year row, the selector and
    // command row, then the four panels, of which only the project panel starts visible.
    auto* raiz = new QVBoxLayout(this);

    auto* arriba = new QHBoxLayout;
    auto* Frame1 = new QGroupBox(QStringLiteral("Ámbito Territorial"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* ambito = new QHBoxLayout(Frame1);
    lblRegion = etiquetaValor("lblRegion", Frame1);
    lblProvincia = etiquetaValor("lblProvincia", Frame1);
    lblComuna = etiquetaValor("lblComuna", Frame1);
    // Each caption becomes the buddy of its value label. Each value gets stretch 1, so the three
    // values share the group's width equally.
    for (const auto& [texto, valor] : {std::pair{QStringLiteral("Región:"), lblRegion},
                                       std::pair{QStringLiteral("Provincia:"), lblProvincia},
                                       std::pair{QStringLiteral("Comuna:"), lblComuna}}) {
        QLabel* t = titulo(texto, Frame1);
        t->setBuddy(valor);
        platform::anunciarValor(valor, t);
        ambito->addWidget(t);
        ambito->addWidget(valor, 1);
    }
    // A fixed vertical policy keeps the scope group at its natural height when the window grows.
    Frame1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    arriba->addWidget(Frame1, 1);
    auto* postulacion = new QVBoxLayout;
    lblAnoPostu = etiquetaValor("lblAnoPostu", this);
    lblAnoPostu->setAlignment(Qt::AlignCenter);
    platform::anunciarValor(lblAnoPostu, QStringLiteral("Postulación"));
    // Bottom alignment keeps the year box level with the value labels of the scope group beside
    // it.
    postulacion->setAlignment(Qt::AlignBottom);
    postulacion->addWidget(titulo(QStringLiteral("Postulación"), this), 0, Qt::AlignHCenter);
    postulacion->addWidget(lblAnoPostu);
    arriba->addLayout(postulacion);
    raiz->addLayout(arriba);

    auto* selectores = new QHBoxLayout;
    // Only one selector can be down at a time. Volver belongs to the same group, which is why
    // volverElegido has to lift it with soltar.
    grupoSelectores = new QButtonGroup(this);
    grupoSelectores->setExclusive(true);
    auto selector = [&](const char* nombre, const QString& texto, const QString& tooltip) {
        QPushButton* b = botonConEstado(nombre, texto, tooltip, this);
        // At 96 logical dpi every selector is 169 by 32 pixels.
        b->setFixedSize(twips(this, 2535), twips(this, 480));
        grupoSelectores->addButton(b);
        selectores->addWidget(b);
        return b;
    };
    obFichaProyecto =
        selector("obFichaProyecto", QStringLiteral("Ficha de Proyectos"),
                 QStringLiteral("Exportar a archivo excel información de cada proyecto"));
    obProgrComunal =
        selector("obProgrComunal", QStringLiteral("Programa Comunal"),
                 QStringLiteral("Exportar a archivo excel el programa de inversión postulado"));
    obGraficos = selector("obGraficos", QStringLiteral("Gráficos"),
                          QStringLiteral("Curva de eficiencia y distribuciones de la comuna"));
    obEstadoRed = selector("obEstadoRed", QStringLiteral("Estado de la red"),
                           QStringLiteral("La red de la comuna por condición, pavimento y acción, "
                                          "año a año"));
    obTerminar = selector("obTerminar", QStringLiteral("Volver"),
                          QStringLiteral("Volver a ventana principal"));
    // The project panel is the one left visible below, so its selector starts down to match it.
    obFichaProyecto->setChecked(true);
    selectores->addStretch();
    cmdPendientes = comando("cmdPendientes", QStringLiteral("Pendientes de años anteriores…"),
                            QStringLiteral("Traer a la lista del año los proyectos de años "
                                           "anteriores ni ejecutados ni inspeccionados de nuevo"),
                            this, selectores);
    connect(cmdPendientes, &QPushButton::clicked, this, &frmPlanInv::pendientesElegido);
    cmdReevaluar = comando("cmdReevaluar", QStringLiteral("Reevaluar proyectos…"),
                           QStringLiteral("Evaluar de nuevo los proyectos calculados con costos "
                                          "unitarios o indicadores anteriores"),
                           this, selectores);
    cmdTramos = comando("cmdTramos", QStringLiteral("Tramos…"),
                        QStringLiteral("Los tramos de la comuna con su última inspección: "
                                       "historial, nueva inspección, renombrar y fusionar"),
                        this, selectores);
    connect(cmdTramos, &QPushButton::clicked, this, &frmPlanInv::tramosElegido);
    // A single reevaluator, owned by the window, serves every click. It works on the commune shown
    // and on the main connection, and after it reports reevaluated projects the lists are
    // refilled; refrescarListas keeps the ticks the user changed.
    reevaluador_ = new ReevaluarProyectos(this, plataforma_);
    connect(cmdReevaluar, &QPushButton::clicked, this,
            [this] { reevaluador_->reevaluar(lblComuna->text(), Module1::conexion()); });
    connect(reevaluador_, &ReevaluarProyectos::proyectosReevaluados, this,
            &frmPlanInv::refrescarListas);
    raiz->addLayout(selectores);

    // Both panels share one place; only one is shown, and it grows with the window.
    raiz->addWidget(construirFicha(), 1);
    raiz->addWidget(construirPrograma(), 1);
    // When the user picks another data set in the charts tab, graficosElegido rebuilds the charts
    // with pestanaGraficos->conjunto().
    pestanaGraficos = new PestanaGraficos(plataforma_, this);
    pestanaGraficos->setObjectName(QStringLiteral("pestanaGraficos"));
    connect(pestanaGraficos, &PestanaGraficos::conjuntoCambiado, this,
            &frmPlanInv::graficosElegido);
    raiz->addWidget(pestanaGraficos, 1);
    pestanaRed = new PestanaRed(plataforma_, this);
    pestanaRed->setObjectName(QStringLiteral("pestanaRed"));
    raiz->addWidget(pestanaRed, 1);
    // The project panel is the one shown at start, matching the selector checked above.
    Picture2->hide();
    pestanaGraficos->hide();
    pestanaRed->hide();

    connect(obFichaProyecto, &QPushButton::clicked, this, &frmPlanInv::fichaProyectosElegida);
    connect(obProgrComunal, &QPushButton::clicked, this, &frmPlanInv::programaComunalElegido);
    connect(obGraficos, &QPushButton::clicked, this, &frmPlanInv::graficosElegido);
    connect(obEstadoRed, &QPushButton::clicked, this, &frmPlanInv::estadoRedElegido);
    connect(obTerminar, &QPushButton::clicked, this, &frmPlanInv::volverElegido);

    platform::enterPulsaBotones(this);
    // Wide enough for the lists' columns on a common screen, and tall enough
    // for the budget rows above the programme list and for the four charts.
    resize(twips(this, 16500), twips(this, 9600));
}

// The project panel: a street search, the sortable list of evaluated projects, and a footer with
// the marked project and its commands. At 96 dpi its minimum height of 2775 twips is 185 pixels.
QWidget* frmPlanInv::construirFicha() {
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setMinimumHeight(twips(this, 2775));
    auto* columna = new QVBoxLayout(Picture1);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(titulo(QStringLiteral("Lista de proyectos evaluados"), Picture1));

    lvwVisorProyecto = lista("lvwVisorProyecto",
                             QStringLiteral("Click para marcar proyecto a imprimir"), Picture1);
    lvwVisorProyecto->setAccessibleName(QStringLiteral("Lista de proyectos evaluados"));
    // The sort indicator is set before sorting is enabled, because enabling sorting sorts at once
    // by the indicator's column and order. The list therefore opens sorted by number, ascending.
    lvwVisorProyecto->setModel(modeloFicha_);
    lvwVisorProyecto->header()->setSortIndicator(plan::ModeloFicha::Numero, Qt::AscendingOrder);
    lvwVisorProyecto->setSortingEnabled(true);

    auto* busqueda = new QHBoxLayout;
    // agregarBuscarCalle places the search field in the given row and returns it; its textChanged
    // is connected to buscarCalle below.
    txtBuscarCalle = agregarBuscarCalle(busqueda, QStringLiteral("txtBuscarCalle"), Picture1);
    busqueda->addStretch(1);
    columna->addLayout(busqueda);
    columna->addWidget(lvwVisorProyecto, 1);

    auto* pie = new QHBoxLayout;
    lblVisorSelecc = etiquetaValor("lblVisorSelecc", Picture1);
    QLabel* t = titulo(QStringLiteral("Proyecto marcado"), Picture1);
    t->setBuddy(lblVisorSelecc);
    platform::anunciarValor(lblVisorSelecc, t);
    pie->addWidget(t);
    pie->addWidget(lblVisorSelecc, 1);
    // Checkable like the selectors; obExportarExcel_Click releases it after the export.
    obExportarExcel = botonConEstado(
        "obExportarExcel", QStringLiteral("Exportar a Excel"),
        QStringLiteral("Exportar a excel información del proyecto seleccionado"), Picture1);
    pie->addWidget(obExportarExcel);
    const auto boton = [&](const char* nombre, const QString& texto, const QString& tooltip) {
        return comando(nombre, texto, tooltip, Picture1, pie);
    };
    cmdCorregir = boton("cmdCorregir", QStringLiteral("Corregir"),
                        QStringLiteral("Llevar la encuesta del proyecto marcado al formulario "
                                       "para corregirla"));
    cmdEliminar = boton("cmdEliminar", QStringLiteral("Eliminar"),
                        QStringLiteral("Eliminar el proyecto marcado"));
    cmdHistorial = boton("cmdHistorial", QStringLiteral("Historial"),
                         QStringLiteral("Todas las inspecciones del tramo del proyecto marcado, "
                                        "con el índice P año a año"));
    cmdEjecutada = boton("cmdEjecutada", QStringLiteral("Ejecutada…"),
                         QStringLiteral("Marcar la obra del proyecto marcado como ejecutada "
                                        "(año y costo real), o quitar la marca"));
    columna->addLayout(pie);

    lvwVisorProyecto->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvwVisorProyecto, &QWidget::customContextMenuRequested, this, &frmPlanInv::menuFicha);
    // Delete acts only while the list itself has focus, so the key still edits text in the search
    // field.
    auto* suprimir = new QShortcut(QKeySequence::Delete, lvwVisorProyecto);
    suprimir->setContext(Qt::WidgetShortcut);
    connect(suprimir, &QShortcut::activated, this, &frmPlanInv::eliminarElegido);
    connect(cmdCorregir, &QPushButton::clicked, this, &frmPlanInv::corregirElegido);
    connect(cmdEliminar, &QPushButton::clicked, this, &frmPlanInv::eliminarElegido);
    connect(cmdHistorial, &QPushButton::clicked, this, &frmPlanInv::historialElegido);
    connect(cmdEjecutada, &QPushButton::clicked, this, &frmPlanInv::ejecutadaElegido);

    // Both signals are needed. currentChanged covers the keyboard and any row change, but a click
    // on the row that is already current does not change it. That click still has to restore the
    // line after fijarProyectoMarcado({}) has emptied it, for example when the programme panel was
    // opened.
    connect(lvwVisorProyecto->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmPlanInv::refrescarProyectoMarcado);
    connect(lvwVisorProyecto, &QTreeView::clicked, this, &frmPlanInv::refrescarProyectoMarcado);
    connect(txtBuscarCalle, &QLineEdit::textChanged, this, &frmPlanInv::buscarCalle);
    connect(obExportarExcel, &QPushButton::clicked, this, &frmPlanInv::obExportarExcel_Click);
    return Picture1;
}

// The programme panel: budget and selection commands, the street and action filters, the tickable
// programme list with its cut row, a selection summary, and the save and export footer. At 96 dpi
// its minimum height of 5295 twips is 353 pixels.
QWidget* frmPlanInv::construirPrograma() {
    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setMinimumHeight(twips(this, 5295));
    auto* columna = new QVBoxLayout(Picture2);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(
        titulo(QStringLiteral("Políticas de Mantenimiento Seleccionadas"), Picture2));

    auto* eleccion = new QHBoxLayout;
    // campos_ belongs to the window; campos_->monto sets up txtPresupuesto as an amount field.
    campos_ = new fields::Campos(this);
    txtPresupuesto = new QLineEdit(Picture2);
    txtPresupuesto->setObjectName(QStringLiteral("txtPresupuesto"));
    campos_->monto(txtPresupuesto);
    // 1800 twips are 120 pixels at 96 dpi.
    txtPresupuesto->setFixedWidth(twips(this, 1800));
    QLabel* tp = titulo(QStringLiteral("Presupuesto disponible (UF)"), Picture2);
    tp->setBuddy(txtPresupuesto);
    txtPresupuesto->setAccessibleName(tp->text());
    eleccion->addWidget(tp);
    eleccion->addWidget(txtPresupuesto);
    const auto boton = [&](const char* nombre, const QString& texto, const QString& tooltip) {
        return comando(nombre, texto, tooltip, Picture2, eleccion);
    };
    cmdSeleccionBC = boton("cmdSeleccionBC", QStringLiteral("Seleccionar por B/C"),
                           QStringLiteral("Además de los fijos, los proyectos de mayor B/C que "
                                          "caben en el presupuesto"));
    cmdSeleccionOptima = boton("cmdSeleccionOptima", QStringLiteral("Selección óptima"),
                               QStringLiteral("Además de los fijos, el conjunto de mayor "
                                              "beneficio neto que cabe en el presupuesto"));
    eleccion->addStretch();
    cmdMarcarTodos = boton("cmdMarcarTodos", QStringLiteral("Marcar todos"),
                           QStringLiteral("Marcar los proyectos mostrados"));
    cmdDesmarcarTodos = boton("cmdDesmarcarTodos", QStringLiteral("Desmarcar todos"),
                              QStringLiteral("Desmarcar los proyectos mostrados que no son fijos"));
    columna->addLayout(eleccion);

    auto* filtro = new QHBoxLayout;
    txtFiltroCalle = new QLineEdit(Picture2);
    txtFiltroCalle->setObjectName(QStringLiteral("txtFiltroCalle"));
    txtFiltroCalle->setPlaceholderText(QStringLiteral("parte del nombre de la calle"));
    txtFiltroCalle->setClearButtonEnabled(true);
    cbxFiltroAccion = new QComboBox(Picture2);
    cbxFiltroAccion->setObjectName(QStringLiteral("cbxFiltroAccion"));
    cbxFiltroAccion->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Index 0, "(todas)", means no action filter: filtrar passes an empty action while it is
    // chosen.
    cbxFiltroAccion->addItem(QStringLiteral("(todas)"));
    for (const auto& [texto, control] :
         {std::pair<QString, QWidget*>{QStringLiteral("Mostrar calle:"), txtFiltroCalle},
          std::pair<QString, QWidget*>{QStringLiteral("Acción:"), cbxFiltroAccion}}) {
        auto* t = new QLabel(texto, Picture2);
        t->setBuddy(control);
        // The accessible name is the caption without its colon, "Mostrar calle" and "Acción".
        control->setAccessibleName(QString(texto).remove(QLatin1Char(':')));
        filtro->addWidget(t);
        // Only the street field stretches; the action box keeps the width of its longest entry.
        filtro->addWidget(control, control == txtFiltroCalle ? 1 : 0);
    }
    filtro->addStretch();
    columna->addLayout(filtro);

    lvwVisorSeleccion =
        lista("lvwVisorSeleccion",
              QStringLiteral("Marque en el casillero los proyectos seleccionados"), Picture2);
    lvwVisorSeleccion->setAccessibleName(
        QStringLiteral("Políticas de Mantenimiento Seleccionadas"));
    lvwVisorSeleccion->setModel(modeloPrograma_);
    // The identifier column stays in the model but is never shown. ajustarColumnas below sizes
    // only the columns before IdPr.
    lvwVisorSeleccion->setColumnHidden(plan::ModeloPrograma::IdPr, true);
    // The delegate is owned by the list and gives the cut row its own colours.
    lvwVisorSeleccion->setItemDelegate(new DelegadoCorte(lvwVisorSeleccion));
    // As in the project list, the indicator comes first, so the programme opens sorted by B/C with
    // the highest first.
    lvwVisorSeleccion->header()->setSortIndicator(plan::ModeloPrograma::BC, Qt::DescendingOrder);
    lvwVisorSeleccion->setSortingEnabled(true);
    columna->addWidget(lvwVisorSeleccion, 1);

    // Filled by seleccionar with the outcome of an automatic selection, and cleared each time the
    // programme is read again.
    lblResumen = new QLabel(Picture2);
    lblResumen->setObjectName(QStringLiteral("lblResumen"));
    lblResumen->setWordWrap(true);
    lblResumen->setTextInteractionFlags(Qt::TextSelectableByMouse);
    columna->addWidget(lblResumen);

    auto* pie = new QHBoxLayout;
    // The save button starts disabled. Ticks, a budget that differs from the stored one, or
    // recalcularCosto enable it. At 96 dpi it is 49 by 44 pixels with a 32-pixel icon.
    cmdGuardar = new QPushButton(Picture2);
    cmdGuardar->setObjectName(QStringLiteral("cmdGuardar"));
    cmdGuardar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdGuardar->setIconSize(QSize(twips(this, 480), twips(this, 480)));
    cmdGuardar->setFixedSize(twips(this, 735), twips(this, 660));
    cmdGuardar->setToolTip(QStringLiteral("Guardar Programación"));
    cmdGuardar->setAccessibleName(QStringLiteral("Guardar Programación"));
    cmdGuardar->setEnabled(false);
    pie->addWidget(cmdGuardar);
    obExportarProgr = botonConEstado(
        "obExportarProgr", QStringLiteral("Exportar a Excel"),
        QStringLiteral("Exportar a excel la postulación comunal de proyectos"), Picture2);
    pie->addWidget(obExportarProgr);
    pie->addStretch();
    lblCostoProgr = etiquetaValor("lblCostoProgr", Picture2);
    lblCostoProgr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // 1440 twips are one logical inch, 96 pixels at 96 dpi.
    lblCostoProgr->setMinimumWidth(twips(this, 1440));
    lblCostoProgr->setText(QStringLiteral("0"));
    QLabel* t =
        titulo(QStringLiteral("Costo del Programa de Mantenimiento Comunal (UF)"), Picture2);
    t->setBuddy(lblCostoProgr);
    platform::anunciarValor(lblCostoProgr, t);
    pie->addWidget(t);
    pie->addWidget(lblCostoProgr);
    columna->addLayout(pie);

    // A click recomputes the cost and enables saving, but only a change of check state marks the
    // ticks as unsaved; that change arrives through dataChanged below.
    connect(lvwVisorSeleccion, &QTreeView::clicked, this, &frmPlanInv::recalcularCosto);
    // A tick given from the keyboard counts like a click.
    connect(modeloPrograma_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // Only check-state changes count. Any other data change leaves the unsaved flag
                // and the cost alone.
                if (roles.contains(Qt::CheckStateRole)) {
                    ticksSinGuardar_ = true;
                    recalcularCosto();
                }
            });
    connect(cmdGuardar, &QPushButton::clicked, this, &frmPlanInv::cmdGuardar_Click);
    connect(cmdSeleccionBC, &QPushButton::clicked, this, [this] { seleccionar(false); });
    connect(cmdSeleccionOptima, &QPushButton::clicked, this, [this] { seleccionar(true); });
    connect(cmdMarcarTodos, &QPushButton::clicked, this,
            [this] { modeloPrograma_->marcarMostrados(true); });
    connect(cmdDesmarcarTodos, &QPushButton::clicked, this,
            [this] { modeloPrograma_->marcarMostrados(false); });
    // Every edit passes the typed number to the model. Saving is enabled only when the budget
    // differs from the stored one; an edit back to the stored value does not disable it again.
    connect(txtPresupuesto, &QLineEdit::textChanged, this, [this](const QString& t) {
        modeloPrograma_->fijarPresupuesto(fields::leerNumero(t));
        // The budget is stored with the programme.
        if (presupuestoCambiado())
            cmdGuardar->setEnabled(true);
    });
    connect(txtFiltroCalle, &QLineEdit::textChanged, this, &frmPlanInv::filtrar);
    connect(cbxFiltroAccion, &QComboBox::currentIndexChanged, this, &frmPlanInv::filtrar);
    // After a reset the cut row may sit at another index, so the span over the whole row is set
    // again after each reset.
    connect(modeloPrograma_, &QAbstractItemModel::modelReset, this, &frmPlanInv::marcarCorte);
    connect(obExportarProgr, &QPushButton::clicked, this, &frmPlanInv::obExportarProgr_Click);
    return Picture2;
}

// ---------------------------------------------------------------------------------------------
// Scope written by the main window

void frmPlanInv::fijarRegion(const QString& nombre) {
    lblRegion->setText(nombre);
}

void frmPlanInv::fijarProvincia(const QString& nombre) {
    lblProvincia->setText(nombre);
}

// The same name again changes nothing and reads nothing. A new name refills both lists for it.
void frmPlanInv::fijarComuna(const QString& nombre) {
    if (lblComuna->text() == nombre)
        return;
    lblComuna->setText(nombre);
    rellenarAmbas();
}

// The same year again is ignored. A budget the user typed and has not stored is kept across the
// change of year, while a budget left untouched is replaced by the new year's stored one.
void frmPlanInv::fijarAno(const QString& ano) {
    if (lblAnoPostu->text() == ano)
        return;
    lblAnoPostu->setText(ano);
    // Each year has a budget of its own; one typed and not stored stays.
    if (!presupuestoCambiado())
        cargarPresupuesto();
    // Each year has its own projects and programme, as each commune has.
    if (!lblComuna->text().isEmpty())
        rellenarAmbas();
}

// Worked example: "2025" gives 2025. An empty or non-numeric label gives 0, which callers treat as
// no year.
int frmPlanInv::anoPostulacion() const {
    return lblAnoPostu->text().trimmed().toInt();
}

// Any year that is not positive becomes nullopt rather than 0 when it is passed to the readers.
std::optional<int> frmPlanInv::anoDeLasListas() const {
    return anoPostulacion() > 0 ? std::optional<int>(anoPostulacion()) : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Lists

void frmPlanInv::abrir() {
    // The window opens on the project panel and refills the project list each time it is opened.
    platform::centrar(this);
    show();
    obFichaProyecto->setChecked(true);
    fichaProyectosElegida();
}

// Fills the project list. During a refill it moves out the list that rellenarAmbas read, so that
// reading serves only once; otherwise it reads the list again for the commune and year. The first
// row becomes the marked project, and the columns are sized to their texts and then narrowed,
// keeping at least 16 average characters for the street and section ends.
void frmPlanInv::llenarlvw() {
    plan::Lectura<plan::FilaFicha> r =
        listasDelRelleno_
            ? std::move(listasDelRelleno_->ficha)
            : plan::leerProyectosFicha(lblComuna->text(), Module1::conexion(), anoDeLasListas());
    // Cleared before loading, so a failed read leaves no stale project line and the five project
    // buttons stay disabled.
    fijarProyectoMarcado({});
    if (!r.ok()) {
        modeloFicha_->limpiar();
        plataforma_.mensajes.error(platform::kTituloAplicacion, r.error);
        return;
    }
    modeloFicha_->cargar(std::move(r.filas), vigencias());
    // With no rows there is no current index, and the line stays empty from the clear above.
    if (modeloFicha_->rowCount() > 0)
        lvwVisorProyecto->setCurrentIndex(modeloFicha_->index(0, 0));
    refrescarProyectoMarcado();
    ajustarColumnas(lvwVisorProyecto, modeloFicha_->columnCount(),
                    [this](int c) { return modeloFicha_->textoMasLargo(c); });
    cederEspacio(lvwVisorProyecto, modeloFicha_->columnCount(),
                 {plan::ModeloFicha::Calle, plan::ModeloFicha::Desde, plan::ModeloFicha::Hasta},
                 16);
}

// Filters the list by street. A marked project that is still shown stays current. If the current
// index is lost, the first row shown becomes current, or the line is emptied when nothing is
// shown.
void frmPlanInv::buscarCalle(const QString& texto) {
    modeloFicha_->filtrar(texto);
    // The marked project stays marked while it is shown; otherwise the first one shown is.
    if (!lvwVisorProyecto->currentIndex().isValid()) {
        if (modeloFicha_->rowCount() > 0)
            lvwVisorProyecto->setCurrentIndex(modeloFicha_->index(0, 0));
        else
            fijarProyectoMarcado({});
    }
    refrescarProyectoMarcado();
}

// Fills the programme list, either from the refill's reading or from a new reading. The ticks as
// loaded become mostradas_, the baseline that saving and refreshing compare against. The stored
// budget replaces whatever was typed, and the action filter is rebuilt for this commune. Columns
// are sized, then the street gets room for its tick box, and the text columns give up space down
// to 22 characters.
void frmPlanInv::ArmarProgramaComunal() {
    const plan::Lectura<plan::FilaPrograma> r =
        listasDelRelleno_
            ? std::move(listasDelRelleno_->programa)
            : plan::leerProgramaComunal(lblComuna->text(), Module1::conexion(), anoDeLasListas());
    fijarProyectoMarcado({});
    mostradas_.clear();
    // On a failed read the list is emptied, nothing counts as unsaved, the export is disabled and
    // the error is shown.
    if (!r.ok()) {
        modeloPrograma_->limpiar();
        ticksSinGuardar_ = false;
        habilitarExportarPrograma();
        plataforma_.mensajes.error(platform::kTituloAplicacion, r.error);
        return;
    }
    modeloPrograma_->cargar(r.filas, vigencias());
    mostradas_ = modeloPrograma_->marcas();
    ticksSinGuardar_ = false;
    // Any budget typed and not stored is replaced here; refrescarListas puts it back when it
    // differed.
    cargarPresupuesto();
    habilitarExportarPrograma();
    // The action filter offers the commune's actions; one no longer there shows all.
    const QString accion =
        cbxFiltroAccion->currentIndex() > 0 ? cbxFiltroAccion->currentText() : QString();
    {
        // Blocking the signals keeps clear and addItems from running filtrar at each step; filtrar
        // runs once after the block.
        const QSignalBlocker bloqueo(cbxFiltroAccion);
        cbxFiltroAccion->clear();
        cbxFiltroAccion->addItem(QStringLiteral("(todas)"));
        cbxFiltroAccion->addItems(modeloPrograma_->acciones());
        cbxFiltroAccion->setCurrentIndex(std::max(0, cbxFiltroAccion->findText(accion)));
    }
    filtrar();
    lblResumen->clear();
    ajustarColumnas(lvwVisorSeleccion, plan::ModeloPrograma::IdPr,
                    [this](int c) { return modeloPrograma_->textoMasLargo(c); });
    // Room for the tick box beside the street; the fixed column holds nothing but its box.
    const int casilla =
        lvwVisorSeleccion->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
        2 * lvwVisorSeleccion->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) +
        QFontMetrics(lvwVisorSeleccion->font()).horizontalAdvance(QStringLiteral("MM"));
    lvwVisorSeleccion->setColumnWidth(plan::ModeloPrograma::Calle,
                                      lvwVisorSeleccion->columnWidth(plan::ModeloPrograma::Calle) +
                                          casilla);
    lvwVisorSeleccion->setColumnWidth(
        plan::ModeloPrograma::Fijo, std::max(casilla, lvwVisorSeleccion->header()->sectionSizeHint(
                                                          plan::ModeloPrograma::Fijo)));
    cederEspacio(
        lvwVisorSeleccion, plan::ModeloPrograma::NumColumnas,
        {plan::ModeloPrograma::Calle, plan::ModeloPrograma::Desde, plan::ModeloPrograma::Hasta},
        22);
}

void frmPlanInv::filtrar() {
    modeloPrograma_->filtrar(txtFiltroCalle->text(), cbxFiltroAccion->currentIndex() > 0
                                                         ? cbxFiltroAccion->currentText()
                                                         : QString());
}

// Each row the model reports as the cut row spans from its first column across the whole row.
void frmPlanInv::marcarCorte() {
    for (int i = 0; i < modeloPrograma_->rowCount(); ++i)
        if (modeloPrograma_->esCorte(i))
            lvwVisorSeleccion->setFirstColumnSpanned(i, {}, true);
}

// When the list is narrower than its columns, the street and the section ends give up the room,
// in proportion, so that the columns after them stay in view; a text cut short ends in "…" and
// shows whole in its tooltip.
void frmPlanInv::cederEspacio(QTreeView* lista, int columnas, std::initializer_list<int> textos,
                              int minimoCaracteres) {
    const int disponible = lista->viewport()->width();
    int total = 0, anchoTextos = 0;
    for (int c = 0; c < columnas; ++c)
        total += lista->isColumnHidden(c) ? 0 : lista->columnWidth(c);
    for (const int c : textos)
        anchoTextos += lista->columnWidth(c);
    const int exceso = total - disponible;
    // Nothing is done while the view has no width yet, when the columns already fit, or when the
    // text columns have no width to give.
    if (disponible <= 0 || exceso <= 0 || anchoTextos <= 0)
        return;
    const int minimo = lista->fontMetrics().averageCharWidth() * minimoCaracteres;
    for (const int c : textos) {
        const int ancho = lista->columnWidth(c);
        lista->setColumnWidth(
            c, std::max(std::min(minimo, ancho), ancho - exceso * ancho / anchoTextos));
    }
}

// Columns as wide as their longest text and their heading, so no accent or digit is clipped.
void frmPlanInv::ajustarColumnas(QTreeView* lista, int columnas,
                                 const std::function<QString(int)>& textoMasLargo) {
    const QFontMetrics fm(lista->font());
    const int margen = 2 * lista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) +
                       fm.horizontalAdvance(QStringLiteral("MM"));
    for (int c = 0; c < columnas; ++c)
        lista->setColumnWidth(c, std::max(fm.horizontalAdvance(textoMasLargo(c)) + margen,
                                          lista->header()->sectionSizeHint(c)));
}

// Builds the marked-project line from the current row of modeloFicha_: street, carriageway and the
// two section ends.
void frmPlanInv::refrescarProyectoMarcado() {
    const QModelIndex actual = lvwVisorProyecto->currentIndex();
    // Without a current row the line keeps what it shows.
    if (!actual.isValid())
        return;
    const plan::FilaFicha& f = modeloFicha_->fila(actual.row());
    fijarProyectoMarcado(plan::textoProyectoMarcado(f.calle, f.calzada, f.desde, f.hasta));
}

// An empty text both clears the line and disables the five project commands; any other text
// enables them.
void frmPlanInv::fijarProyectoMarcado(const QString& texto) {
    lblVisorSelecc->setText(texto);
    obExportarExcel->setEnabled(!texto.isEmpty());
    cmdCorregir->setEnabled(!texto.isEmpty());
    cmdEliminar->setEnabled(!texto.isEmpty());
    cmdHistorial->setEnabled(!texto.isEmpty());
    cmdEjecutada->setEnabled(!texto.isEmpty());
}

// Refills both lists for the current commune and year. The cached readings exist only during the
// two fills, so any later fill of a single list reads the database again.
void frmPlanInv::rellenarAmbas() {
    // What both lists need, read once.
    vigenciasDelRelleno_ =
        plan::vigencias(lblComuna->text(), Module1::conexion(), anoDeLasListas());
    listasDelRelleno_ = plan::leerListas(lblComuna->text(), Module1::conexion(), anoDeLasListas());
    // One reading failed is told once; the programme is emptied with the project list.
    if (!listasDelRelleno_->ficha.ok())
        listasDelRelleno_->programa = {};
    llenarlvw();
    ArmarProgramaComunal();
    vigenciasDelRelleno_.reset();
    listasDelRelleno_.reset();
}

// During a refill this gives the cached copy; otherwise each call reads the validities again.
QHash<qint64, survey::Vigencia> frmPlanInv::vigencias() const {
    return vigenciasDelRelleno_
               ? *vigenciasDelRelleno_
               : plan::vigencias(lblComuna->text(), Module1::conexion(), anoDeLasListas());
}

// Returns 0 when the line is empty even if a row is still current, as after
// fijarProyectoMarcado({}). Callers treat 0 or less as no project.
qint64 frmPlanInv::proyectoMarcado() const {
    const QModelIndex actual = lvwVisorProyecto->currentIndex();
    if (lblVisorSelecc->text().isEmpty() || !actual.isValid())
        return 0;
    return modeloFicha_->fila(actual.row()).idProyecto;
}

// ---------------------------------------------------------------------------------------------
// Selectors

void frmPlanInv::mostrarPanel(QWidget* visible) {
    for (QWidget* panel :
         {Picture1, static_cast<QWidget*>(Picture2), static_cast<QWidget*>(pestanaGraficos),
          static_cast<QWidget*>(pestanaRed)})
        if (panel != visible)
            panel->hide();
    visible->show();
}

// The project list is read again each time its panel is chosen.
void frmPlanInv::fichaProyectosElegida() {
    mostrarPanel(Picture1);
    llenarlvw();
}

// Shows the programme panel. With nothing pending the programme is read again, and the cost is
// recomputed in both cases.
void frmPlanInv::programaComunalElegido() {
    mostrarPanel(Picture2);
    // Ticks and a budget not yet stored are the programme the user is making: coming back from
    // another panel shows them as they were left.
    const bool pendientes = cambiosSinGuardar();
    if (pendientes)
        fijarProyectoMarcado({});
    else
        ArmarProgramaComunal();
    recalcularCosto();
    // This must come after recalcularCosto, which always enables saving; here saving stays enabled
    // only when something is pending.
    cmdGuardar->setEnabled(pendientes);
}

// Builds the charts from the programme's projects, the commune's P indices, the budget as typed
// and the data set picked in the tab. If both readings fail, only the programme's error is shown,
// and the charts are left as they were.
void frmPlanInv::graficosElegido() {
    mostrarPanel(pestanaGraficos);
    const QString comuna = lblComuna->text();
    // The programme list already holds the commune's projects unless "Volver" emptied it.
    plan::Lectura<plan::FilaPrograma> proyectos;
    if (modeloPrograma_->proyectosCargados() == 0)
        proyectos = plan::leerProgramaComunal(comuna, Module1::conexion(), anoDeLasListas());
    else
        proyectos.filas = modeloPrograma_->filas();
    const plan::Lectura<plan::graficos::IndiceP> indices =
        plan::graficos::leerIndicesP(comuna, Module1::conexion());
    if (!proyectos.ok() || !indices.ok()) {
        plataforma_.mensajes.error(platform::kTituloAplicacion,
                                   proyectos.ok() ? indices.error : proyectos.error);
        return;
    }
    pestanaGraficos->mostrar(plan::graficos::armar(proyectos.filas, indices.filas,
                                                   fields::leerNumero(txtPresupuesto->text()),
                                                   pestanaGraficos->conjunto()),
                             comuna);
}

// Reads the commune's inspections by commune code and computes the network state year by year. On
// a failed read the error is shown, and the tab is still given whatever rows l.filas holds.
void frmPlanInv::estadoRedElegido() {
    mostrarPanel(pestanaRed);
    const QString comuna = lblComuna->text();
    const plan::Lectura<plan::red::Inspeccion> l = plan::red::leerParaRed(
        scope::codigoComuna(comuna, Module1::conexion()), Module1::conexion());
    if (!l.ok())
        plataforma_.mensajes.error(platform::kTituloAplicacion, l.error);
    pestanaRed->mostrar(plan::red::calcular(l.filas), comuna);
}

// The history dialog receives the section of the marked project. With no project marked, the user
// is told to mark one.
void frmPlanInv::historialElegido() {
    const qint64 id = proyectoMarcado();
    if (id <= 0) {
        plataforma_.mensajes.informar(platform::kTituloInformacion,
                                      QStringLiteral("Marque un proyecto de la lista para ver el "
                                                     "historial de su tramo."));
        return;
    }
    DialogoHistorial::abrir(plataforma_, plan::red::tramoDeProyecto(id, Module1::conexion()), this);
}

// The form opens with the section's last survey, which need not be this project's.
void frmPlanInv::nuevaInspeccionElegida() {
    // Reached only from the context menu, so a call with no project marked simply does nothing.
    const qint64 id = proyectoMarcado();
    if (id <= 0)
        return;
    pedirNuevaInspeccion(plan::red::tramoDeProyecto(id, Module1::conexion()), id);
}

// The form takes the section only once the programme on screen may be left.
void frmPlanInv::pedirNuevaInspeccion(qint64 tramo, qint64 ultimoProyecto) {
    if (tramo <= 0 || !puedeSalir())
        return;
    dejarPorElFormulario();
    emit nuevaInspeccion(tramo, ultimoProyecto);
}

// Opens the commune's sections window as a modal dialog. The lambda captures locals by reference,
// which holds because the window lives only in this call and exec returns after it closes; only
// the last section requested is kept. If cargar fails nothing more happens. After the window
// closes the lists are refilled when anything changed, and only then is a new inspection
// requested.
void frmPlanInv::tramosElegido() {
    const QString comuna = lblComuna->text();
    VentanaTramos ventana(plataforma_, this);
    qint64 tramo = 0, ultimo = 0;
    connect(&ventana, &VentanaTramos::nuevaInspeccion, this, [&](qint64 t, qint64 u) {
        tramo = t;
        ultimo = u;
    });
    if (!ventana.cargar(scope::codigoComuna(comuna, Module1::conexion()), comuna,
                        Module1::conexion()))
        return;
    ventana.exec();
    if (ventana.cambiado())
        refrescarListas();
    pedirNuevaInspeccion(tramo, ultimo);
}

// Opens the executed-work dialog for the current project, without blocking the window and deleting
// it when it closes. Worked example for the proposed year: application year 2027 in 2025 gives
// 2025, application year 2023 gives 2023, and no year gives 2025.
void frmPlanInv::ejecutadaElegido() {
    const QModelIndex actual = lvwVisorProyecto->currentIndex();
    if (proyectoMarcado() <= 0 || !actual.isValid())
        return;
    const int enCurso = plataforma_.reloj.ahora().date().year();
    // The year chosen, unless it is still to come.
    const int propuesto = anoPostulacion() > 0 ? std::min(anoPostulacion(), enCurso) : enCurso;
    auto* dialogo = new DialogoEjecutada(plataforma_, modeloFicha_->fila(actual.row()), propuesto,
                                         enCurso, Module1::conexion(), this);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    // The refill makes the first row current, so the project whose mark changed is made current
    // again by its id.
    connect(dialogo, &DialogoEjecutada::marcaCambiada, this, [this](qint64 id) {
        refrescarListas();
        marcarProyecto(id);
    });
    dialogo->open();
}

// Needs a commune with a code and a positive application year. It reads the commune's pending
// projects from earlier years, tells the user when there are none, and otherwise opens the dialog
// without blocking; the year is captured by value for the message given after projects are brought
// in.
void frmPlanInv::pendientesElegido() {
    const QString comuna = lblComuna->text();
    const QString codigo = scope::codigoComuna(comuna, Module1::conexion());
    const int ano = anoPostulacion();
    if (codigo.isEmpty() || ano <= 0) {
        plataforma_.mensajes.informar(
            platform::kTituloInformacion,
            QStringLiteral("Elija la comuna y el año de postulación en la ventana principal."));
        return;
    }
    const plan::LecturaPendientes l = plan::leerPendientes(codigo, ano, Module1::conexion());
    if (!l.ok()) {
        plataforma_.mensajes.error(platform::kTituloAplicacion, l.error);
        return;
    }
    if (l.pendientes.isEmpty()) {
        plataforma_.mensajes.informar(
            platform::kTituloInformacion,
            QStringLiteral("%1 no tiene proyectos pendientes de años anteriores a %2: todos se "
                           "ejecutaron o se inspeccionaron de nuevo.")
                .arg(comuna)
                .arg(ano));
        return;
    }
    auto* dialogo = new DialogoPendientes(plataforma_, codigo, comuna, ano, l.pendientes,
                                          Module1::conexion(), this);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo, &DialogoPendientes::traidos, this, [this, ano](qsizetype cantidad) {
        refrescarListas();
        plataforma_.mensajes.informar(platform::kTituloInformacion,
                                      plan::textoTraidos(cantidad, ano) + QLatin1Char('.'));
    });
    dialogo->open();
}

// filaDe gives a negative row when the project is not among the rows shown, and then the current
// row is left as it is.
void frmPlanInv::marcarProyecto(qint64 idProyecto) {
    const int fila = modeloFicha_->filaDe(idProyecto);
    if (fila < 0)
        return;
    lvwVisorProyecto->setCurrentIndex(modeloFicha_->index(fila, 0));
    refrescarProyectoMarcado();
}

// Ticks projects automatically within the typed budget, by B/C or by the best net benefit, and
// writes a summary.
void frmPlanInv::seleccionar(bool optima) {
    const double presupuesto = fields::leerNumero(txtPresupuesto->text());
    // A budget of zero or less is refused, and focus goes back to the field.
    if (presupuesto <= 0) {
        plataforma_.mensajes.informar(
            platform::kTituloInformacion,
            QStringLiteral("Escriba el presupuesto disponible (UF); debe ser mayor que cero."));
        txtPresupuesto->setFocus();
        return;
    }
    if (modeloPrograma_->proyectosCargados() == 0) {
        plataforma_.mensajes.informar(platform::kTituloInformacion,
                                      QStringLiteral("La comuna no tiene proyectos guardados."));
        return;
    }
    const std::vector<plan::seleccion::Proyecto> ps = modeloPrograma_->proyectos();
    // The B/C selection is computed in both cases, because the summary of the optimal one is
    // written against it.
    const plan::seleccion::Resultado bc = plan::seleccion::porBC(ps, presupuesto);
    QString resumen;
    if (optima) {
        // The wait cursor covers only the optimal search, which runs on the calling thread.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const plan::seleccion::Resultado r = plan::seleccion::optima(ps, presupuesto);
        QApplication::restoreOverrideCursor();
        modeloPrograma_->aplicar(r.elegido);
        resumen = QStringLiteral("Selección óptima: ") +
                  plan::seleccion::textoResumen(r, presupuesto, &bc);
    } else {
        modeloPrograma_->aplicar(bc.elegido);
        resumen = QStringLiteral("Por B/C: ") + plan::seleccion::textoResumen(bc, presupuesto);
    }
    // Projects the selection could not consider are counted over all loaded projects, so the
    // summary can say how many were left out.
    const auto noElegibles = std::count_if(ps.cbegin(), ps.cend(), [](const auto& p) {
        return plan::seleccion::elegibilidad(p) != plan::seleccion::Elegibilidad::Elegible;
    });
    if (noElegibles > 0)
        resumen += QStringLiteral(". %1 no elegibles (sin B/C, B/C no mayor que 1 o sin "
                                  "presupuesto)")
                       .arg(noElegibles);
    lblResumen->setText(resumen + QLatin1Char('.'));
}

// The Volver button is lifted first so it never stays down. If the user cancels, the programme
// panel's selector is checked again when that panel is visible, and the project panel's selector
// otherwise. When leaving is allowed, the programme, the unsaved flag, the budget field and the
// cost go back to their resting state before the window hides and emits volver.
void frmPlanInv::volverElegido() {
    soltar(obTerminar);
    if (!puedeSalir()) {
        // Stay where the user was.
        (Picture2->isVisible() ? obProgrComunal : obFichaProyecto)->setChecked(true);
        return;
    }
    modeloPrograma_->limpiar();
    ticksSinGuardar_ = false;
    mostrarPresupuestoGuardado();
    lblCostoProgr->setText(QStringLiteral("0"));
    cmdGuardar->setEnabled(false);
    obExportarProgr->setChecked(false);
    hide();
    emit volver();
}

// ---------------------------------------------------------------------------------------------
// Programme

void frmPlanInv::recalcularCosto() {
    const plan::ModeloPrograma::Costo costo = modeloPrograma_->costoMarcado();
    lblCostoProgr->setText(fields::textoAgrupado(costo.total));
    cmdGuardar->setEnabled(true);
    obExportarProgr->setEnabled(costo.marcados > 0);
}

void frmPlanInv::habilitarExportarPrograma() {
    obExportarProgr->setEnabled(modeloPrograma_->algunoMarcado());
}

// The stored budget is cleared first, so with no year, no commune or a failed read, the field ends
// up empty. A read error is shown, and the field is still updated.
void frmPlanInv::cargarPresupuesto() {
    presupuestoGuardado_.reset();
    const int ano = anoPostulacion();
    if (ano > 0 && !lblComuna->text().isEmpty()) {
        QString error;
        presupuestoGuardado_ =
            plan::leerPresupuestoPrograma(lblComuna->text(), ano, Module1::conexion(), &error);
        if (!error.isEmpty())
            plataforma_.mensajes.error(platform::kTituloAplicacion, error);
    }
    mostrarPresupuestoGuardado();
}

// The stored budget is shown with two decimals, or the field is left empty when none is stored.
void frmPlanInv::mostrarPresupuestoGuardado() {
    txtPresupuesto->setText(presupuestoGuardado_ ? fields::formatear(*presupuestoGuardado_,
                                                                     fields::Patron::DosDecimales)
                                                 : QString());
}

// Worked example: a typed 1234.567 and a stored 1234.57 both become 123457 hundredths, which
// counts as no change. A budget that was never stored compares as 0, so typing 0 is not a change
// either.
bool frmPlanInv::presupuestoCambiado() const {
    // Without an application year there is nowhere to store it.
    if (anoPostulacion() <= 0)
        return false;
    // Compared in hundredths, as many decimals as a budget keeps.
    return qRound64(fields::leerNumero(txtPresupuesto->text()) * 100) !=
           qRound64(presupuestoGuardado_.value_or(0) * 100);
}

bool frmPlanInv::cambiosSinGuardar() const {
    return ticksSinGuardar_ || presupuestoCambiado();
}

void frmPlanInv::cmdGuardar_Click() {
    guardarProgramacion();
}

// Stores the ticks against the baseline mostradas_, and the budget only when it differs for a
// positive year. On success the ticks on screen become the new baseline. A budget of zero or less
// is then held as none, matching how presupuestoCambiado compares it.
frmPlanInv::Guardado frmPlanInv::guardarProgramacion() {
    const QList<plan::Marca> marcas = modeloPrograma_->marcas();
    std::optional<plan::PresupuestoPrograma> presupuesto;
    const double uf = fields::leerNumero(txtPresupuesto->text());
    if (anoPostulacion() > 0 && presupuestoCambiado())
        presupuesto = plan::PresupuestoPrograma{anoPostulacion(), uf};
    const plan::GuardadoProgramacion g = plan::guardarCambiosProgramacion(
        lblComuna->text(), mostradas_, marcas, Module1::conexion(), presupuesto, anoDeLasListas());
    if (!g.error.isEmpty()) {
        // Nothing was stored; the ticks stay on screen so the user can try again.
        plataforma_.mensajes.error(platform::kTituloAplicacion, g.error);
        return Guardado::NoGuardado;
    }
    ticksSinGuardar_ = false;
    mostradas_ = marcas;
    if (presupuesto)
        presupuestoGuardado_ = uf > 0 ? std::optional<double>(uf) : std::nullopt;
    obExportarProgr->setChecked(false);
    habilitarExportarPrograma();
    cmdGuardar->setEnabled(false);
    // The reload runs with the unsaved flag already cleared, so refrescarListas takes every stored
    // tick as it now is. Recargado lets exportarPrograma stop, because the stored programme is no
    // longer the one on screen.
    if (g.modificada) {
        // Someone else's ticks are stored beside these: show what the commune holds now.
        refrescarListas();
        cmdGuardar->setEnabled(false);
        plataforma_.mensajes.informar(
            platform::kTituloInformacion,
            QStringLiteral("La programación fue modificada por otro usuario; se recargó."));
        return Guardado::Recargado;
    }
    return Guardado::Guardado;
}

// With nothing pending it allows leaving without asking. Yes allows it only when the save stored
// something, whether it ended as Guardado or Recargado. No allows it, leaving the caller to drop
// the changes, and Cancel keeps the user here.
bool frmPlanInv::puedeSalir() {
    if (!cambiosSinGuardar())
        return true;
    switch (plataforma_.mensajes.preguntarOCancelar(
        platform::kTituloInformacion, QStringLiteral("¿Guardar la programación antes de salir?"))) {
    case platform::Mensajes::Respuesta::Si:
        return guardarProgramacion() != Guardado::NoGuardado;
    case platform::Mensajes::Respuesta::No:
        return true;
    case platform::Mensajes::Respuesta::Cancelar:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Correcting and removing a project

void frmPlanInv::menuFicha(const QPoint& punto) {
    const QModelIndex fila = lvwVisorProyecto->indexAt(punto);
    if (!fila.isValid())
        return;
    lvwVisorProyecto->setCurrentIndex(fila);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuFicha"));
    menu.addAction(cmdCorregir->text(), this, &frmPlanInv::corregirElegido);
    menu.addAction(cmdEliminar->text(), this, &frmPlanInv::eliminarElegido);
    menu.addAction(QStringLiteral("Historial del tramo"), this, &frmPlanInv::historialElegido);
    menu.addAction(QStringLiteral("Nueva inspección del tramo"), this,
                   &frmPlanInv::nuevaInspeccionElegida);
    menu.addAction(cmdEjecutada->text(), this, &frmPlanInv::ejecutadaElegido);
    menu.exec(lvwVisorProyecto->viewport()->mapToGlobal(punto));
}

// Hands the marked project's survey to the main window's form, but only after any unsaved
// programme has been stored or given up.
void frmPlanInv::corregirElegido() {
    const qint64 id = proyectoMarcado();
    if (id <= 0 || !puedeSalir())
        return;
    dejarPorElFormulario();
    emit corregir(id);
}

// The window is left for the main window's form, once puedeSalir() has allowed it: the ticks on
// screen were stored or let go.
void frmPlanInv::dejarPorElFormulario() {
    // Same resting state as Volver, but no volver signal is sent, since the caller emits its own
    // signal for the form.
    modeloPrograma_->limpiar();
    ticksSinGuardar_ = false;
    mostrarPresupuestoGuardado();
    lblCostoProgr->setText(QStringLiteral("0"));
    cmdGuardar->setEnabled(false);
    hide();
}

// Asks for confirmation with the project's number, street and section ends, each on its own line,
// then removes the project and refills both lists.
void frmPlanInv::eliminarElegido() {
    const QModelIndex actual = lvwVisorProyecto->currentIndex();
    const qint64 id = proyectoMarcado();
    if (id <= 0 || !actual.isValid())
        return;
    const plan::FilaFicha f = modeloFicha_->fila(actual.row());
    const QString pregunta = QStringLiteral("¿Eliminar el proyecto N° %1?").arg(id) + QChar(13) +
                             QChar(13) + QStringLiteral("Calle: ") + f.calle + QChar(13) +
                             QStringLiteral("Desde: ") + f.desde + QChar(13) +
                             QStringLiteral("Hasta: ") + f.hasta + QChar(13) + QChar(13) +
                             QStringLiteral("Se borran su encuesta, su evaluación y su resultado.");
    if (!plataforma_.mensajes.preguntar(platform::kTituloInformacion, pregunta))
        return;
    const QString error = survey::eliminarProyecto(id, Module1::conexion());
    if (!error.isEmpty())
        plataforma_.mensajes.error(platform::kTituloAplicacion, error);
    // Refilled either way: a project removed meanwhile by someone else leaves the lists too.
    const int fila = actual.row();
    refrescarListas();
    // The mark moves to the neighbour, so Delete can go on down the list.
    if (modeloFicha_->rowCount() > 0) {
        // Worked example: removing the last row, index 4 of five, leaves four rows, and min(4, 3)
        // makes row 3 current.
        lvwVisorProyecto->setCurrentIndex(
            modeloFicha_->index(std::min(fila, modeloFicha_->rowCount() - 1), 0));
        refrescarProyectoMarcado();
    }
}

// Refills both lists while keeping the user's unsaved changes. Worked example: mostradas_ holds A
// ticked and B unticked, and the screen shows A ticked, B ticked and C unticked, with C absent
// from mostradas_. Only B is a change, and C too, because a project absent from the baseline reads
// as the opposite of its own tick. After the refill every row takes its stored tick unless it is
// in cambios. A changed project no longer listed is dropped.
void frmPlanInv::refrescarListas() {
    // Only the ticks the user changed go back over what is stored now: the others show what
    // another user may have stored meanwhile.
    QHash<qint64, bool> cambios;
    if (ticksSinGuardar_) {
        QHash<qint64, bool> leidas;
        for (const plan::Marca& m : std::as_const(mostradas_))
            leidas.insert(m.idProyecto, m.incluido);
        for (const plan::Marca& m : modeloPrograma_->marcas())
            if (leidas.value(m.idProyecto, !m.incluido) != m.incluido)
                cambios.insert(m.idProyecto, m.incluido);
    }
    // A budget is kept across the refill only when it differed from the stored one.
    const bool conservarPresupuesto = presupuestoCambiado();
    const QString presupuesto = txtPresupuesto->text();
    rellenarAmbas();
    if (conservarPresupuesto)
        txtPresupuesto->setText(presupuesto);
    if (cambios.isEmpty())
        return;
    std::vector<bool> elegido;
    for (const plan::FilaPrograma& f : modeloPrograma_->filas())
        elegido.push_back(cambios.value(f.idProyecto, f.incluido));
    modeloPrograma_->aplicar(elegido);
    // The changes reapplied are still unsaved.
    ticksSinGuardar_ = true;
}

// ---------------------------------------------------------------------------------------------
// Exports

void frmPlanInv::obExportarExcel_Click() {
    // The export needs a marked project; afterwards the checkable button is released.
    exportarFicha(proyectoMarcado());
    obExportarExcel->setChecked(false);
}

void frmPlanInv::obExportarProgr_Click() {
    exportarPrograma();
    obExportarProgr->setChecked(false);
}

namespace {

// The template an export reads, which no output may be.
QStringList plantilla(const QString& nombre) {
    // A one-item list holding the template's path, or an empty list when no path is found.
    const QString ruta = plan::detalle::rutaPlantilla(nombre, {}, nullptr);
    return ruta.isEmpty() ? QStringList() : QStringList{ruta};
}

} // namespace

// Exports the sheet of one project. The workbook is named from the project's number and the street
// of the current row, so a valid current row is also required. The moment is taken once, before
// the dialog, and handed to the export.
void frmPlanInv::exportarFicha(qint64 idProyecto) {
    const QModelIndex actual = lvwVisorProyecto->currentIndex();
    if (idProyecto <= 0 || !actual.isValid())
        return;
    const QDateTime momento = plataforma_.reloj.ahora();
    plan::exportarConDialogo(
        plataforma_, QStringLiteral("Exportar ficha del proyecto"),
        plan::nombreLibroFicha(idProyecto, modeloFicha_->fila(actual.row()).calle),
        plantilla(plan::kPlantillaFicha), [&](const platform::SalidaPermitida& salida) {
            return plan::exportarFicha(idProyecto, salida, momento, Module1::conexion());
        });
}

// Exports the programme with the scope as the labels show it. When changes are pending, the user
// must choose to save them first: elegir's index 0 is "Guardar y exportar", and any other answer
// stops.
void frmPlanInv::exportarPrograma() {
    // The workbook holds the stored programme: what is on screen is stored first, or nothing
    // is exported.
    if (cambiosSinGuardar()) {
        if (plataforma_.mensajes.elegir(
                platform::kTituloInformacion,
                QStringLiteral("La programación en pantalla tiene cambios sin guardar.\n\nEl "
                               "libro se exporta con la programación guardada: guarde los cambios "
                               "para que el libro sea el programa que se ve en pantalla."),
                {QStringLiteral("Guardar y exportar"), QStringLiteral("Cancelar")}) != 0)
            return;
        // Reloaded beside another user's changes, the programme is no longer the one the user
        // asked to export: it is shown first.
        if (guardarProgramacion() != Guardado::Guardado)
            return;
    }
    const plan::AmbitoPrograma ambito{lblRegion->text(), lblProvincia->text(), lblComuna->text(),
                                      lblAnoPostu->text()};
    const QDateTime momento = plataforma_.reloj.ahora();
    plan::exportarConDialogo(
        plataforma_, QStringLiteral("Exportar programa comunal"), plan::nombreLibroPrograma(ambito),
        plantilla(plan::kPlantillaPrograma), [&](const platform::SalidaPermitida& salida) {
            return plan::exportarPrograma(ambito, salida, momento, Module1::conexion());
        });
}

// ---------------------------------------------------------------------------------------------

void frmPlanInv::Cerrar() {
    QApplication::exit(0);
}

// Handles a close that does not come through Volver. If the user cancels the question about
// unsaved ticks, the event is ignored and the window stays open; otherwise the application exits.
void frmPlanInv::closeEvent(QCloseEvent* evento) {
    // "Volver" is the way back; a close forced by the desktop ends the application, once the
    // user has said what becomes of ticks not yet stored.
    if (!puedeSalir()) {
        evento->ignore();
        return;
    }
    evento->accept();
    Cerrar();
}
