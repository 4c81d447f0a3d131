#include "plan/gui/frmPlanInv.h"

#include "fields/TextoNumero.h"
#include "plan/ExportarFicha.h"
#include "plan/ExportarPrograma.h"
#include "plan/PlanInversion.h"
#include "plan/PlanModelos.h"
#include "platform/Rutas.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sizes are given in twips, as the window was drawn; 1440 twips make one logical inch.
int twips(const QWidget* w, int t) {
    return qRound(t * w->logicalDpiX() / 1440.0);
}

QLabel* titulo(const QString& texto, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Value labels: white background, a single border and dark-blue text.
QLabel* etiquetaValor(const char* nombre, QWidget* padre) {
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

QPushButton* botonConEstado(const char* nombre, const QString& texto, const QString& tooltip,
                            QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    b->setToolTip(tooltip);
    b->setAccessibleDescription(tooltip);
    b->setCheckable(true);
    return b;
}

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

void anchos(QTreeView* v, std::initializer_list<int> anchosTwips) {
    int i = 0;
    for (int t : anchosTwips)
        v->header()->resizeSection(i++, twips(v, t));
}

// An exclusive group keeps its checked button down; lifting it needs the group's leave.
void soltar(QPushButton* b) {
    QButtonGroup* g = b->group();
    const bool exclusivo = g && g->exclusive();
    if (exclusivo)
        g->setExclusive(false);
    b->setChecked(false);
    if (exclusivo)
        g->setExclusive(true);
}

} // namespace

frmPlanInv::frmPlanInv(platform::Plataforma plataforma, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint),
      plataforma_(plataforma) {
    setObjectName(QStringLiteral("frmPlanInv"));
    setWindowTitle(QStringLiteral("Plan de Inversiones"));
    modeloFicha_ = new plan::ModeloFicha(this);
    modeloPrograma_ = new plan::ModeloPrograma(this);
    construir();
    // Window load: both lists are empty, so both exports start disabled.
    fijarProyectoMarcado({});
    obExportarProgr->setEnabled(modeloPrograma_->rowCount() > 0);
}

// ---------------------------------------------------------------------------------------------
// Layout

void frmPlanInv::construir() {
    auto* raiz = new QVBoxLayout(this);

    auto* arriba = new QHBoxLayout;
    auto* Frame1 = new QGroupBox(QStringLiteral("Ámbito Territorial"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* ambito = new QHBoxLayout(Frame1);
    lblRegion = etiquetaValor("lblRegion", Frame1);
    lblProvincia = etiquetaValor("lblProvincia", Frame1);
    lblComuna = etiquetaValor("lblComuna", Frame1);
    for (const auto& [texto, valor] : {std::pair{QStringLiteral("Región:"), lblRegion},
                                       std::pair{QStringLiteral("Provincia:"), lblProvincia},
                                       std::pair{QStringLiteral("Comuna:"), lblComuna}}) {
        QLabel* t = titulo(texto, Frame1);
        t->setBuddy(valor);
        valor->setAccessibleName(QString(texto).remove(QLatin1Char(':')));
        ambito->addWidget(t);
        ambito->addWidget(valor, 1);
    }
    Frame1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    arriba->addWidget(Frame1, 1);
    auto* postulacion = new QVBoxLayout;
    lblAnoPostu = etiquetaValor("lblAnoPostu", this);
    lblAnoPostu->setAlignment(Qt::AlignCenter);
    lblAnoPostu->setAccessibleName(QStringLiteral("Postulación"));
    postulacion->setAlignment(Qt::AlignBottom);
    postulacion->addWidget(titulo(QStringLiteral("Postulación"), this), 0, Qt::AlignHCenter);
    postulacion->addWidget(lblAnoPostu);
    arriba->addLayout(postulacion);
    raiz->addLayout(arriba);

    auto* selectores = new QHBoxLayout;
    grupoSelectores = new QButtonGroup(this);
    grupoSelectores->setExclusive(true);
    auto selector = [&](const char* nombre, const QString& texto, const QString& tooltip) {
        QPushButton* b = botonConEstado(nombre, texto, tooltip, this);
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
    obTerminar = selector("obTerminar", QStringLiteral("Volver"),
                          QStringLiteral("Volver a ventana principal"));
    obFichaProyecto->setChecked(true);
    selectores->addStretch();
    raiz->addLayout(selectores);

    // Both panels share one place; only one is shown.
    raiz->addWidget(construirFicha());
    raiz->addWidget(construirPrograma());
    Picture2->hide();
    raiz->addStretch();

    connect(obFichaProyecto, &QPushButton::clicked, this, &frmPlanInv::fichaProyectosElegida);
    connect(obProgrComunal, &QPushButton::clicked, this, &frmPlanInv::programaComunalElegido);
    connect(obTerminar, &QPushButton::clicked, this, &frmPlanInv::volverElegido);

    // Wide enough for every programme column, so that B/C needs no scrolling.
    resize(twips(this, 13900), twips(this, 7335));
}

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
    lvwVisorProyecto->setModel(modeloFicha_);
    anchos(lvwVisorProyecto, {3200, 1200, 3200, 3200, 0});
    lvwVisorProyecto->setColumnHidden(plan::ModeloFicha::IdPr, true);
    columna->addWidget(lvwVisorProyecto, 1);

    auto* pie = new QHBoxLayout;
    lblVisorSelecc = etiquetaValor("lblVisorSelecc", Picture1);
    lblVisorSelecc->setAccessibleName(QStringLiteral("Proyecto marcado"));
    QLabel* t = titulo(QStringLiteral("Proyecto marcado"), Picture1);
    t->setBuddy(lblVisorSelecc);
    pie->addWidget(t);
    pie->addWidget(lblVisorSelecc, 1);
    obExportarExcel = botonConEstado(
        "obExportarExcel", QStringLiteral("Exportar a Excel"),
        QStringLiteral("Exportar a excel información del proyecto seleccionado"), Picture1);
    pie->addWidget(obExportarExcel);
    columna->addLayout(pie);

    connect(lvwVisorProyecto->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmPlanInv::refrescarProyectoMarcado);
    connect(lvwVisorProyecto, &QTreeView::clicked, this, &frmPlanInv::refrescarProyectoMarcado);
    connect(obExportarExcel, &QPushButton::clicked, this, &frmPlanInv::obExportarExcel_Click);
    return Picture1;
}

QWidget* frmPlanInv::construirPrograma() {
    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setMinimumHeight(twips(this, 5295));
    auto* columna = new QVBoxLayout(Picture2);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(
        titulo(QStringLiteral("Políticas de Mantenimiento Seleccionadas"), Picture2));

    lvwVisorSeleccion =
        lista("lvwVisorSeleccion",
              QStringLiteral("Marque en el casillero los proyectos seleccionados"), Picture2);
    lvwVisorSeleccion->setAccessibleName(
        QStringLiteral("Políticas de Mantenimiento Seleccionadas"));
    lvwVisorSeleccion->setModel(modeloPrograma_);
    anchos(lvwVisorSeleccion, {2900, 1000, 2900, 2900, 1200, 1440, 800, 0});
    lvwVisorSeleccion->setColumnHidden(plan::ModeloPrograma::IdPr, true);
    columna->addWidget(lvwVisorSeleccion, 1);

    auto* pie = new QHBoxLayout;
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
    lblCostoProgr->setMinimumWidth(twips(this, 1440));
    lblCostoProgr->setText(QStringLiteral("0"));
    QLabel* t =
        titulo(QStringLiteral("Costo del Programa de Mantenimiento Comunal (UF)"), Picture2);
    t->setBuddy(lblCostoProgr);
    lblCostoProgr->setAccessibleName(t->text());
    pie->addWidget(t);
    pie->addWidget(lblCostoProgr);
    columna->addLayout(pie);

    connect(lvwVisorSeleccion, &QTreeView::clicked, this, &frmPlanInv::recalcularCosto);
    // A tick given from the keyboard counts like a click.
    connect(modeloPrograma_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(Qt::CheckStateRole))
                    recalcularCosto();
            });
    connect(cmdGuardar, &QPushButton::clicked, this, &frmPlanInv::cmdGuardar_Click);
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

void frmPlanInv::fijarComuna(const QString& nombre) {
    if (lblComuna->text() == nombre)
        return;
    lblComuna->setText(nombre);
    llenarlvw();
    ArmarProgramaComunal();
}

void frmPlanInv::fijarAno(const QString& ano) {
    lblAnoPostu->setText(ano);
}

// ---------------------------------------------------------------------------------------------
// Lists

void frmPlanInv::abrir() {
    show();
    obFichaProyecto->setChecked(true);
    fichaProyectosElegida();
}

void frmPlanInv::llenarlvw() {
    plan::Lectura<plan::FilaFicha> r = plan::leerProyectosFicha(lblComuna->text());
    fijarProyectoMarcado({});
    if (!r.ok()) {
        modeloFicha_->limpiar();
        plataforma_.mensajes.error(platform::kTituloAplicacion, r.error);
        return;
    }
    modeloFicha_->cargar(std::move(r.filas));
    if (modeloFicha_->rowCount() > 0)
        lvwVisorProyecto->setCurrentIndex(modeloFicha_->index(0, 0));
    refrescarProyectoMarcado();
}

void frmPlanInv::ArmarProgramaComunal() {
    const plan::Lectura<plan::FilaPrograma> r = plan::leerProgramaComunal(lblComuna->text());
    fijarProyectoMarcado({});
    if (!r.ok()) {
        modeloPrograma_->limpiar();
        plataforma_.mensajes.error(platform::kTituloAplicacion, r.error);
        return;
    }
    modeloPrograma_->cargar(r.filas);
}

void frmPlanInv::refrescarProyectoMarcado() {
    const QModelIndex actual = lvwVisorProyecto->currentIndex();
    // Without a current row the line keeps what it shows.
    if (!actual.isValid())
        return;
    const plan::FilaFicha& f = modeloFicha_->fila(actual.row());
    fijarProyectoMarcado(plan::textoProyectoMarcado(f.calle, f.calzada, f.desde, f.hasta));
}

void frmPlanInv::fijarProyectoMarcado(const QString& texto) {
    lblVisorSelecc->setText(texto);
    obExportarExcel->setEnabled(!texto.isEmpty());
}

qint64 frmPlanInv::proyectoMarcado() const {
    const QModelIndex actual = lvwVisorProyecto->currentIndex();
    if (lblVisorSelecc->text().isEmpty() || !actual.isValid())
        return 0;
    return modeloFicha_->fila(actual.row()).idProyecto;
}

// ---------------------------------------------------------------------------------------------
// Selectors

void frmPlanInv::fichaProyectosElegida() {
    Picture2->hide();
    Picture1->show();
    llenarlvw();
}

void frmPlanInv::programaComunalElegido() {
    Picture1->hide();
    Picture2->show();
    ArmarProgramaComunal();
    recalcularCosto();
    cmdGuardar->setEnabled(false);
}

void frmPlanInv::volverElegido() {
    soltar(obTerminar);
    modeloPrograma_->limpiar();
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
    if (costo.marcados == 0)
        obExportarProgr->setEnabled(false);
}

void frmPlanInv::cmdGuardar_Click() {
    const QList<plan::Marca> marcas = modeloPrograma_->marcas();
    const QString error = plan::guardarProgramacion(marcas);
    if (!error.isEmpty()) {
        // Nothing was stored; the ticks stay on screen so the user can try again.
        plataforma_.mensajes.error(platform::kTituloAplicacion, error);
        return;
    }
    const bool algunoIncluido = std::any_of(marcas.cbegin(), marcas.cend(),
                                            [](const plan::Marca& m) { return m.incluido; });
    if (algunoIncluido) {
        obExportarProgr->setEnabled(true);
        obExportarProgr->setChecked(false);
    }
    cmdGuardar->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Exports

void frmPlanInv::obExportarExcel_Click() {
    exportarFicha(proyectoMarcado());
    obExportarExcel->setChecked(false);
}

void frmPlanInv::obExportarProgr_Click() {
    exportarPrograma();
    obExportarProgr->setChecked(false);
}

void frmPlanInv::exportarFicha(qint64 idProyecto) {
    if (idProyecto <= 0)
        return;
    plan::entregarLibro(
        plan::exportarFicha(idProyecto, platform::carpetaDocumentos(), plataforma_.reloj.ahora()),
        plataforma_);
}

void frmPlanInv::exportarPrograma() {
    const plan::AmbitoPrograma ambito{lblRegion->text(), lblProvincia->text(), lblComuna->text(),
                                      lblAnoPostu->text()};
    plan::entregarLibro(
        plan::exportarPrograma(ambito, platform::carpetaDocumentos(), plataforma_.reloj.ahora()),
        plataforma_);
}

// ---------------------------------------------------------------------------------------------

void frmPlanInv::Cerrar() {
    QApplication::exit(0);
}

void frmPlanInv::closeEvent(QCloseEvent* evento) {
    // "Volver" is the way back; a close forced by the desktop ends the application.
    evento->accept();
    Cerrar();
}
