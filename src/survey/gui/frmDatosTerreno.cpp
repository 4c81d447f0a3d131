/*
 * Builds and drives the field-survey window. The constructor lays out the mode selectors, the
 * territorial scope, the survey panels with a stack that switches between concrete and asphalt,
 * the result cells and the commands, then tightens spacing. iniciar fills the years and regions
 * and cascades the first choice down through province and commune, emitting signals at each level
 * so other views follow the scope shown. The navigation slots clear the form, disable its panels
 * and hide the window before handing over through signals; volverAPrincipal reverses this.
 * codigoComuna_ holds the chosen commune, or kComunaNinguna whenever none is shown.
 */
#include "survey/gui/frmDatosTerreno.h"

#include "app/Module1.h"
#include "platform/gui/Accesibilidad.h"
#include "scope/Territorio.h"
#include "scope/gui/Listas.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// A top-level window even when it has a parent, with minimise, maximise and close buttons; all
// widgets are built by construir.
frmDatosTerreno::frmDatosTerreno(platform::Plataforma plataforma, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      plataforma_(plataforma) {
    setObjectName(QStringLiteral("frmDatosTerreno"));
    setWindowTitle(QStringLiteral("TELPA - SIMPLIFICADO (TelpaVidu)"));
    construir();
}

// ---------------------------------------------------------------------------------------------
// Layout

void frmDatosTerreno::construir() {
    // Left column: selectors at the top and the status area at the bottom, with a stretch between
    // them. The right column takes all extra width through its stretch factor of 1.
    auto* raiz = new QHBoxLayout(this);
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(construirSelectores());
    izquierda->addStretch();
    izquierda->addWidget(construirEstado());
    raiz->addLayout(izquierda);

    auto* derecha = new QVBoxLayout;
    raiz->addLayout(derecha, 1);
    derecha->addWidget(construirAmbito());

    // Creates a titled group box and gives it an object name so it can be found by name.
    auto grupo = [this](const char* nombre, const QString& titulo) {
        auto* g = new QGroupBox(titulo, this);
        g->setObjectName(QLatin1String(nombre));
        return g;
    };
    pbxVia = grupo("pbxVia", QStringLiteral("Información de la Vía Encuestada"));
    pbxAsfalto = grupo("pbxAsfalto", QStringLiteral("Encuesta Pavimentos Asfalto"));
    pbxHormigon = grupo("pbxHormigon", QStringLiteral("Encuesta Pavimento Hormigón"));
    pbxRugosidad = grupo("pbxRugosidad", QStringLiteral("Rugosidad"));
    pbxTransito =
        grupo("pbxTransito", QStringLiteral("Determinación del Tránsito Medio Diario Anual:"));
    // The stack shows one pavement panel at a time; the concrete panel is index 0 and the asphalt
    // panel index 1.
    pilaPavimento = new QStackedWidget(this);
    pilaPavimento->addWidget(pbxHormigon);
    pilaPavimento->addWidget(pbxAsfalto);

    auto* encuesta = new QGridLayout;
    // The road panel spans two rows on the left, the pavement stack sits above roughness on the
    // right, and traffic runs across both columns below.
    encuesta->addWidget(pbxVia, 0, 0, 2, 1);
    encuesta->addWidget(pilaPavimento, 0, 1);
    encuesta->addWidget(pbxRugosidad, 1, 1);
    encuesta->addWidget(pbxTransito, 2, 0, 1, 2);
    derecha->addLayout(encuesta);
    construirEncuesta();

    derecha->addWidget(construirResultados());
    // Maximised, the panels keep their height and the room left goes below them.
    derecha->addStretch(1);
    // compactar adjusts only the layouts that exist when it runs, so it comes after all
    // construction.
    ordenarTabulacion();
    vigilarEntradas();
    construirMenu();
    compactar();
    platform::enterPulsaBotones(this);
}

// Rows closer than the style's default, so the whole form fits a 1366 x 768 laptop screen
// under its title bar and panel; columns keep their spacing.
void frmDatosTerreno::compactar() {
    // Every layout with non-zero margins gets a top margin of 4 and a bottom margin of 6, keeping
    // its sides, so 9,9,9,9 becomes 9,4,9,6; zero margins stay zero. Grids get 4 px between rows.
    // Only vertical boxes get spacing 4, so horizontal boxes keep their column gaps.
    for (QLayout* l : findChildren<QLayout*>()) {
        QMargins m = l->contentsMargins();
        if (!m.isNull())
            l->setContentsMargins(m.left(), 4, m.right(), 6);
        if (auto* rejilla = qobject_cast<QGridLayout*>(l))
            rejilla->setVerticalSpacing(4);
        else if (auto* caja = qobject_cast<QBoxLayout*>(l);
                 caja && (caja->direction() == QBoxLayout::TopToBottom ||
                          caja->direction() == QBoxLayout::BottomToTop))
            caja->setSpacing(4);
    }
}

// The menus start empty: their commands belong to the application, not to this window.
void frmDatosTerreno::construirMenu() {
    // Installed as the top-level layout's menu bar, so it sits above both columns instead of
    // inside one of them.
    auto* barra = new QMenuBar(this);
    barra->setObjectName(QStringLiteral("barraMenu"));
    menuArchivo_ = barra->addMenu(QStringLiteral("&Archivo"));
    menuArchivo_->setObjectName(QStringLiteral("menuArchivo"));
    menuAyuda_ = barra->addMenu(QStringLiteral("A&yuda"));
    menuAyuda_->setObjectName(QStringLiteral("menuAyuda"));
    layout()->setMenuBar(barra);
}

// Checkable buttons in an exclusive group: checking one unchecks the others, so the column marks
// the current section. Four of the buttons are connected here. bopInfTerreno has no click handler;
// iniciar and volverAPrincipal check it.
QWidget* frmDatosTerreno::construirSelectores() {
    pbxSelectores = new QWidget(this);
    pbxSelectores->setObjectName(QStringLiteral("pbxSelectores"));
    auto* columna = new QVBoxLayout(pbxSelectores);
    columna->setContentsMargins(0, 0, 0, 0);
    grupoSelectores = new QButtonGroup(this);
    grupoSelectores->setExclusive(true);
    auto selector = [&](const char* nombre, const QString& texto, const QString& tooltip) {
        auto* b = new QPushButton(texto, pbxSelectores);
        b->setObjectName(QLatin1String(nombre));
        b->setToolTip(tooltip);
        b->setAccessibleDescription(tooltip);
        b->setCheckable(true);
        b->setMinimumHeight(48);
        grupoSelectores->addButton(b);
        columna->addWidget(b);
        return b;
    };
    bopInfTerreno = selector("bopInfTerreno", QStringLiteral("TelpaVidu"),
                             QStringLiteral("Aplicación simplificada de la metodología TELPA"));
    Option3 = selector("Option3", QStringLiteral("Costos Unitarios"),
                       QStringLiteral("Costos unitarios de acciones (obras) de conservación"));
    obProgInv = selector("obProgInv", QStringLiteral("Plan de Inversiones"),
                         QStringLiteral("Selección de la cartera de proyectos evaluados para el "
                                        "plan comunal de mantenimiento"));
    Ayuda = selector("Ayuda", QStringLiteral("Formularios Instructivos"),
                     QStringLiteral("Formulario de encuestas de terreno e intrucciones básicas"));
    obSalir =
        selector("obSalir", QStringLiteral("Terminar"), QStringLiteral("Salir de la aplicación"));
    columna->addStretch();

    connect(Option3, &QPushButton::clicked, this, &frmDatosTerreno::irACostosUnitarios);
    connect(obProgInv, &QPushButton::clicked, this, &frmDatosTerreno::irAPlanInversiones);
    connect(Ayuda, &QPushButton::clicked, this, [this] { plataforma_.escritorio.mostrarAyuda(); });
    // terminar is a signal; the click is forwarded to it, as closing the window also does.
    connect(obSalir, &QPushButton::clicked, this, &frmDatosTerreno::terminar);
    return pbxSelectores;
}

// Under the selectors, where it takes no height from the form: the line that says what was
// stored, and the mark of a project being corrected with the way out of it.
QWidget* frmDatosTerreno::construirEstado() {
    // Capped at the selector column's preferred width, so long messages wrap instead of widening
    // the left column.
    auto* area = new QWidget(this);
    auto* columna = new QVBoxLayout(area);
    columna->setContentsMargins(0, 0, 0, 0);
    area->setMaximumWidth(pbxSelectores->sizeHint().width());

    pbxCorreccion = new QFrame(area);
    pbxCorreccion->setObjectName(QStringLiteral("pbxCorreccion"));
    pbxCorreccion->setFrameShape(QFrame::StyledPanel);
    pbxCorreccion->setAutoFillBackground(true);
    // Pale yellow with black text; auto-fill makes the frame paint its Window colour behind the
    // label and the button.
    QPalette amarillo = pbxCorreccion->palette();
    amarillo.setColor(QPalette::Window, QColor(255, 244, 196));
    amarillo.setColor(QPalette::WindowText, Qt::black);
    pbxCorreccion->setPalette(amarillo);
    auto* marca = new QVBoxLayout(pbxCorreccion);
    lblCorreccion = new QLabel(pbxCorreccion);
    lblCorreccion->setObjectName(QStringLiteral("lblCorreccion"));
    lblCorreccion->setWordWrap(true);
    // The same bold font is reused for lblAviso.
    QFont negrita = lblCorreccion->font();
    negrita.setBold(true);
    lblCorreccion->setFont(negrita);
    marca->addWidget(lblCorreccion);
    cmdCancelarCorreccion = new QPushButton(QStringLiteral("Cancelar"), pbxCorreccion);
    cmdCancelarCorreccion->setObjectName(QStringLiteral("cmdCancelarCorreccion"));
    cmdCancelarCorreccion->setToolTip(
        QStringLiteral("Dejar la corrección sin cambiar el proyecto guardado"));
    cmdCancelarCorreccion->setAccessibleName(QStringLiteral("Cancelar corrección"));
    cmdCancelarCorreccion->setAccessibleDescription(cmdCancelarCorreccion->toolTip());
    marca->addWidget(cmdCancelarCorreccion);
    // The correction mark starts hidden.
    pbxCorreccion->hide();
    columna->addWidget(pbxCorreccion);
    connect(cmdCancelarCorreccion, &QPushButton::clicked, this,
            &frmDatosTerreno::cancelarCorreccion);

    lblAviso = new QLabel(area);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    // A screen reader reads the line itself ("Proyecto N° 1 guardado"), and again when it
    // changes.
    platform::anunciarValor(lblAviso, QString());
    lblAviso->setWordWrap(true);
    lblAviso->setFont(negrita);
    // The stored-result line is shown in dark green.
    QPalette verde = lblAviso->palette();
    verde.setColor(QPalette::WindowText, QColor(0, 100, 0));
    lblAviso->setPalette(verde);
    columna->addWidget(lblAviso);
    return area;
}

// Six labelled fields on a two-row grid: each label sits in an even column and its field in the
// next, and the field columns stretch equally. Each label is its field's buddy. The accessible
// name is the caption with ':' removed and trimmed: "Localidad (si existe) :" becomes "Localidad
// (si existe)".
QGroupBox* frmDatosTerreno::construirAmbito() {
    pbxAmbito = new QGroupBox(QStringLiteral("Configurar Ámbito Territorial"), this);
    pbxAmbito->setObjectName(QStringLiteral("pbxAmbito"));
    auto* rejilla = new QGridLayout(pbxAmbito);
    auto campo = [&](QWidget* w, const char* nombre, const QString& titulo, int fila, int col) {
        w->setObjectName(QLatin1String(nombre));
        auto* etiqueta = new QLabel(titulo, pbxAmbito);
        etiqueta->setBuddy(w);
        w->setAccessibleName(QString(titulo).remove(QLatin1Char(':')).trimmed());
        rejilla->addWidget(etiqueta, fila, col);
        rejilla->addWidget(w, fila, col + 1);
    };
    cbxRegiones = new QComboBox(pbxAmbito);
    cbxProvincia = new QComboBox(pbxAmbito);
    cbxComuna = new QComboBox(pbxAmbito);
    txtLocalidad = new QLineEdit(pbxAmbito);
    cbxAno = new QComboBox(pbxAmbito);
    // The day the section was surveyed: from 2000 to today, never later.
    dteFechaInspeccion = new QDateEdit(pbxAmbito);
    dteFechaInspeccion->setCalendarPopup(true);
    dteFechaInspeccion->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dteFechaInspeccion->setDateRange(QDate(2000, 1, 1), plataforma_.reloj.hoy());
    dteFechaInspeccion->setDate(plataforma_.reloj.hoy());
    // Long region names must not widen the window beyond a laptop screen.
    for (QComboBox* c : {cbxRegiones, cbxProvincia, cbxComuna}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(18);
    }
    campo(cbxRegiones, "cbxRegiones", QStringLiteral("Región"), 0, 0);
    campo(cbxProvincia, "cbxProvincia", QStringLiteral("Provincia"), 0, 2);
    campo(cbxComuna, "cbxComuna", QStringLiteral("Comuna"), 0, 4);
    campo(txtLocalidad, "txtLocalidad", QStringLiteral("Localidad (si existe) :"), 1, 0);
    campo(dteFechaInspeccion, "dteFechaInspeccion", QStringLiteral("Fecha de inspección:"), 1, 2);
    // The field a screen reader lands on is the date's own text box.
    if (auto* texto = dteFechaInspeccion->findChild<QLineEdit*>())
        texto->setAccessibleName(dteFechaInspeccion->accessibleName());
    campo(cbxAno, "cbxAno", QStringLiteral("Año postulación:"), 1, 4);
    rejilla->setColumnStretch(1, 1);
    rejilla->setColumnStretch(3, 1);
    rejilla->setColumnStretch(5, 1);

    // activated fires only for a user's choice, not for setCurrentIndex. The code therefore calls
    // these handlers directly, or emits activated itself, whenever it changes a selection.
    connect(cbxRegiones, &QComboBox::activated, this, &frmDatosTerreno::regionElegida);
    connect(cbxProvincia, &QComboBox::activated, this, &frmDatosTerreno::provinciaElegida);
    connect(cbxComuna, &QComboBox::activated, this, &frmDatosTerreno::comunaElegida);
    connect(cbxAno, &QComboBox::activated, this, &frmDatosTerreno::anoElegido);
    return pbxAmbito;
}

// The buttons sit in a vertical column and all start disabled; cmdCancelar_Click turns Guardar and
// Cancelar off again later.
QWidget* frmDatosTerreno::construirComandos() {
    auto* area = new QWidget(this);
    auto* fila = new QVBoxLayout(area);
    fila->setContentsMargins(0, 0, 0, 0);
    auto comando = [&](const char* nombre, const QString& texto, const QString& tooltip) {
        auto* b = new QPushButton(texto, area);
        b->setObjectName(QLatin1String(nombre));
        b->setToolTip(tooltip);
        b->setAccessibleDescription(tooltip);
        b->setEnabled(false);
        fila->addWidget(b);
        return b;
    };
    cmdProces = comando("cmdProces", QStringLiteral("&Evaluar"),
                        QStringLiteral("Procesar la información de terreno"));
    cmdGuardar =
        comando("cmdGuardar", QStringLiteral("&Guardar"), QStringLiteral("Guardar resultados"));
    cmdCancelar = comando("cmdCancelar", QStringLiteral("&Cancelar"),
                          QStringLiteral("Desechar procesamiento actual"));
    connect(cmdProces, &QPushButton::clicked, this, &frmDatosTerreno::cmdProces_Click);
    connect(cmdGuardar, &QPushButton::clicked, this, &frmDatosTerreno::cmdGuardar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmDatosTerreno::cmdCancelar_Click);
    return area;
}

// A read-only output cell: a sunken panel, centred, selectable with the mouse, with its tooltip
// also used as the accessible description. Four quantity cells get an empty tooltip, and their
// captions are changed elsewhere.
QLabel* frmDatosTerreno::etiquetaResultado(const char* nombre, const QString& tooltip) {
    auto* l = new QLabel(this);
    l->setObjectName(QLatin1String(nombre));
    l->setToolTip(tooltip);
    l->setAccessibleDescription(tooltip);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(56);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// panel places the first three group boxes side by side on row 0, in columns 0 to 2, and any later
// one on row 1 across four columns. This leaves column 3 of row 0 free for the commands.
QWidget* frmDatosTerreno::construirResultados() {
    auto* area = new QWidget(this);
    // Indices, traffic and reference side by side; the results line below them.
    auto* filas = new QGridLayout(area);
    filas->setContentsMargins(0, 0, 0, 0);
    int paneles = 0;
    // One column per label: its caption above it, the caption being the label's buddy.
    auto panel = [&](const QString& titulo,
                     std::initializer_list<std::pair<QString, QLabel*>> columnas) {
        auto* g = new QGroupBox(titulo, area);
        auto* rejilla = new QGridLayout(g);
        int c = 0;
        for (const auto& [texto, etiqueta] : columnas) {
            auto* titulo = new QLabel(texto, g);
            titulo->setAlignment(Qt::AlignCenter);
            platform::anunciarValor(etiqueta, titulo);
            rejilla->addWidget(titulo, 0, c);
            rejilla->addWidget(etiqueta, 1, c);
            ++c;
        }
        if (paneles < 3)
            filas->addWidget(g, 0, paneles);
        else
            filas->addWidget(g, 1, 0, 1, 4);
        ++paneles;
        return rejilla;
    };
    lblIGr = etiquetaResultado("lblIGr", QStringLiteral("Índice de Grietas"));
    lblC1 = etiquetaResultado("lblC1", QStringLiteral("Coeficiente de Rugosidad"));
    lblC2 = etiquetaResultado("lblC2", QStringLiteral("Coeficiente de Agrietamiento"));
    lblC3 = etiquetaResultado("lblC3", QStringLiteral("Coeficiente de Ahuellamiento"));
    lblP = etiquetaResultado("lblP", QStringLiteral("Índice de Servicialidad"));
    lblTMDA = etiquetaResultado("lblTMDA", QStringLiteral("Tránsito Medio Diario Anual"));
    lblVP = etiquetaResultado("lblVP", QStringLiteral("Tránsito de Vehículos Pesados"));
    lblCasoTipo = etiquetaResultado("lblCasoTipo", QStringLiteral("Caso Tipo"));
    lblPolitica = etiquetaResultado("lblPolitica", QStringLiteral("Política de mantenimiento"));
    lblPolSug = etiquetaResultado("lblPolSug", QStringLiteral("Acciones de conservación"));
    lblBNA = etiquetaResultado("lblBNA", QStringLiteral("Beneficio neto actualizado"));
    lblBC = etiquetaResultado("lblBC", QStringLiteral("Razón beneficio - costo"));
    lblTIR = etiquetaResultado("lblTIR", QStringLiteral("Tasa interna de retorno"));
    lblSJGr = etiquetaResultado("lblSJGr", QString());
    lblRPL = etiquetaResultado("lblRPL", QString());
    lblRePavCap = etiquetaResultado("lblRePavCap", QString());
    lblRepavAsf = etiquetaResultado("lblRepavAsf", QString());
    lblPresup = etiquetaResultado("lblPresup", QStringLiteral("Presupuesto en UF"));
    // Wider cells for the longest texts: the conservation actions and the budget.
    lblPolSug->setMinimumWidth(170);
    lblPresup->setMinimumWidth(110);

    panel(QStringLiteral("Inspección Terreno"), {{QStringLiteral("IGr"), lblIGr},
                                                 {QStringLiteral("C1"), lblC1},
                                                 {QStringLiteral("C2"), lblC2},
                                                 {QStringLiteral("C3"), lblC3},
                                                 {QStringLiteral("P"), lblP}});
    panel(QStringLiteral("Tránsito"),
          {{QStringLiteral("TMDA"), lblTMDA}, {QStringLiteral("VP"), lblVP}});
    panel(QStringLiteral("Referencia a TELPA-VIDU"),
          {{QStringLiteral("Caso\nTipo"), lblCasoTipo},
           {QStringLiteral("Politica\nManten"), lblPolitica}});
    // Each caption sits on row 0 of its panel grid, in its cell's column. Positions 4 to 7 are
    // therefore the captions of lblSJGr, lblRPL, lblRePavCap and lblRepavAsf, in the order listed.
    QGridLayout* r = panel(QStringLiteral("Resultados:"),
                           {{QStringLiteral("Acciones de Conservación"), lblPolSug},
                            {QStringLiteral("BNA"), lblBNA},
                            {QStringLiteral("B/C"), lblBC},
                            {QStringLiteral("TIR"), lblTIR},
                            {QString(), lblSJGr},
                            {QString(), lblRPL},
                            {QString(), lblRePavCap},
                            {QStringLiteral("Repavim"), lblRepavAsf},
                            {QStringLiteral("Presupuesto"), lblPresup}});
    // The quantity captions change with the pavement; keep them at hand.
    tituloSJGr = qobject_cast<QLabel*>(r->itemAtPosition(0, 4)->widget());
    tituloRPL = qobject_cast<QLabel*>(r->itemAtPosition(0, 5)->widget());
    tituloRePavCap = qobject_cast<QLabel*>(r->itemAtPosition(0, 6)->widget());
    tituloRepavAsf = qobject_cast<QLabel*>(r->itemAtPosition(0, 7)->widget());
    // The commands beside the results they fill, rather than on a row of their own.
    filas->addWidget(construirComandos(), 0, 3, Qt::AlignBottom);
    lblRepavAsf->setToolTip(QStringLiteral("Rehabilitación pavimento"));
    lblRepavAsf->setAccessibleDescription(lblRepavAsf->toolTip());
    // Shares row 1, columns 0 to 3, with the results group and overlays its top-right corner.
    lblOrigenIndicadores = new QLabel(area);
    lblOrigenIndicadores->setObjectName(QStringLiteral("lblOrigenIndicadores"));
    // On the results' title line, so that the window grows no taller.
    filas->addWidget(lblOrigenIndicadores, 1, 0, 1, 4, Qt::AlignTop | Qt::AlignRight);
    return area;
}

void frmDatosTerreno::mostrarOrigenIndicadores(const QString& texto) {
    lblOrigenIndicadores->setText(texto);
}

// Clears the form and drops any evaluated record, as Cancelar does, then forgets the last
// evaluation, so Guardar stays off until the new data is evaluated again.
void frmDatosTerreno::datosReemplazados() {
    LimpiarFormulario();
    cmdCancelar_Click();
    ultimaEvaluacion_.reset();
}

// ---------------------------------------------------------------------------------------------
// Start-up and navigation

void frmDatosTerreno::iniciar() {
    // Resets to no commune first, so a database with no regions leaves none chosen. The years are
    // filled, and anoCambiado is emitted, before the region cascade starts.
    codigoComuna_ = scope::kComunaNinguna;
    bopInfTerreno->setChecked(true);
    llenarAnos();
    cargarRegistro(RegistroEncuesta());

    // When regions exist, index 0 is selected and its handler is called directly, since
    // setCurrentIndex does not fire activated.
    const QStringList regiones = scope::regiones(Module1::conexion());
    scope::rellenarLista(cbxRegiones, regiones);
    emit regionesListadas(regiones);
    if (!regiones.isEmpty()) {
        cbxRegiones->setCurrentIndex(0);
        regionElegida(0);
        // The region is chosen once more in the lists that follow, with their own handling.
        emit regionSeleccionada(regiones.first());
        emit regionMostrada(cbxRegiones->currentText());
    }
}

// Returns the names shown in the three lists, which may be empty when a list has no entries.
scope::Ambito frmDatosTerreno::ambitoElegido() const {
    return {cbxRegiones->currentText(), cbxProvincia->currentText(), cbxComuna->currentText()};
}

// Walks region, province and commune in that order and stops at the first name that is empty or
// not in its list, leaving the lower levels as the cascade set them. When a name is found at
// another index, the code selects it and emits activated, so the user-choice handler refills the
// next list before that list is searched.
void frmDatosTerreno::elegirAmbito(const scope::Ambito& ambito) {
    for (const auto& [lista, nombre] :
         {std::pair{cbxRegiones, ambito.region}, std::pair{cbxProvincia, ambito.provincia},
          std::pair{cbxComuna, ambito.comuna}}) {
        const int i = nombre.isEmpty() ? -1 : lista->findText(nombre, Qt::MatchExactly);
        if (i < 0)
            return;
        if (i != lista->currentIndex()) {
            lista->setCurrentIndex(i);
            emit lista->activated(i);
        }
    }
}

// Offers the current year and the two that follow (Y, Y+1, Y+2); the first is selected and
// announced through anoCambiado.
void frmDatosTerreno::llenarAnos() {
    const int ano = plataforma_.reloj.hoy().year();
    scope::rellenarLista(
        cbxAno, {QString::number(ano), QString::number(ano + 1), QString::number(ano + 2)});
    cbxAno->setCurrentIndex(0);
    anoElegido(0);
}

int frmDatosTerreno::anoPostulacion() const {
    return cbxAno->currentText().toInt();
}

// The index is ignored; only the current text is used.
void frmDatosTerreno::anoElegido(int) {
    emit anoCambiado(cbxAno->currentText());
}

// Refills the provinces for the region. With none, sinComunas clears the communes. Otherwise the
// first province is selected and its handler cascades to the communes, after which the province
// signals are emitted again.
void frmDatosTerreno::regionElegida(int) {
    const QString region = cbxRegiones->currentText();
    emit regionMostrada(region);
    emit regionSeleccionada(region);
    const QStringList provincias =
        scope::provincias(scope::codigoRegion(region, Module1::conexion()), Module1::conexion());
    scope::rellenarLista(cbxProvincia, provincias);
    emit provinciasListadas(provincias);
    if (provincias.isEmpty()) {
        sinComunas();
        return;
    }
    cbxProvincia->setCurrentIndex(0);
    provinciaElegida(0);
    emit provinciaMostrada(cbxProvincia->currentText());
    emit provinciaSeleccionada(cbxProvincia->currentText());
}

// Same cascade one level down: with no communes, sinComunas runs; otherwise the first commune is
// chosen and the province and commune signals are emitted again after it.
void frmDatosTerreno::provinciaElegida(int) {
    const QString provincia = cbxProvincia->currentText();
    emit provinciaMostrada(provincia);
    emit provinciaSeleccionada(provincia);
    const QStringList comunas =
        scope::comunas(scope::codigoProvincia(provincia, Module1::conexion()), Module1::conexion());
    scope::rellenarLista(cbxComuna, comunas);
    emit comunasListadas(comunas);
    if (comunas.isEmpty()) {
        sinComunas();
        return;
    }
    cbxComuna->setCurrentIndex(0);
    comunaElegida(0);
    emit comunaMostrada(cbxComuna->currentText());
    emit provinciaSeleccionada(provincia);
    emit comunaSeleccionada(cbxComuna->currentText());
}

// The commune code is looked up from the shown name before comunaSeleccionada goes out and before
// entradaCambiada re-checks the inputs.
void frmDatosTerreno::comunaElegida(int) {
    const QString comuna = cbxComuna->currentText();
    emit comunaMostrada(comuna);
    codigoComuna_ = scope::codigoComuna(comuna, Module1::conexion());
    emit comunaSeleccionada(comuna);
    entradaCambiada();
}

// A scope without communes (a database short of them) leaves no commune chosen, rather than
// the one of the previous scope, so nothing is evaluated or stored under a commune not shown.
void frmDatosTerreno::sinComunas() {
    // The province list is empty only when the region had no provinces; the commune list is then
    // cleared here. When only the province lacks communes, provinciaElegida has already filled
    // cbxComuna with the empty list.
    if (cbxProvincia->count() == 0) {
        emit provinciaMostrada(QString());
        scope::rellenarLista(cbxComuna, {});
        emit comunasListadas({});
    }
    codigoComuna_ = scope::kComunaNinguna;
    emit comunaMostrada(QString());
    entradaCambiada();
}

// Switches the survey panels, the locality box and the whole selector column together; the scope
// group and the result area are not included.
void frmDatosTerreno::habilitarPaneles(bool habilitar) {
    for (QWidget* w :
         {static_cast<QWidget*>(pbxVia), static_cast<QWidget*>(pbxAsfalto),
          static_cast<QWidget*>(pbxHormigon), static_cast<QWidget*>(pbxRugosidad),
          static_cast<QWidget*>(pbxTransito), static_cast<QWidget*>(txtLocalidad), pbxSelectores})
        w->setEnabled(habilitar);
}

// The form is cleared, the panels are disabled and the window is hidden before abrirCostos is
// emitted.
void frmDatosTerreno::irACostosUnitarios() {
    LimpiarFormulario();
    habilitarPaneles(false);
    hide();
    emit abrirCostos();
}

// Same hand-over, except that abrirPlan is emitted before the panels are disabled and the window
// is hidden.
void frmDatosTerreno::irAPlanInversiones() {
    LimpiarFormulario();
    emit abrirPlan();
    habilitarPaneles(false);
    hide();
}

// Undoes the hand-over: clears the form, checks the TelpaVidu selector, re-enables the panels and
// shows the window.
void frmDatosTerreno::volverAPrincipal() {
    LimpiarFormulario();
    bopInfTerreno->setChecked(true);
    habilitarPaneles(true);
    show();
}

// Drops the evaluated record and turns Guardar and Cancelar off; actualizarEvaluar then decides
// whether Evaluar is enabled.
void frmDatosTerreno::cmdCancelar_Click() {
    registroEvaluado_.reset();
    mostrarVigencia(false);
    cmdCancelar->setEnabled(false);
    cmdGuardar->setEnabled(false);
    actualizarEvaluar();
}

// Writes to the bold green status line built in construirEstado.
void frmDatosTerreno::avisar(const QString& texto) {
    lblAviso->setText(texto);
}

// The close always goes ahead; terminar is emitted, just as the Terminar button does.
void frmDatosTerreno::closeEvent(QCloseEvent* evento) {
    evento->accept();
    emit terminar();
}
