/*
 * Builds the survey's inputs into the panes pbxVia, pbxHormigon, pbxAsfalto, pbxRugosidad and
 * pbxTransito, captioning each field through rotular so its label, accessible name and tooltip
 * agree. construirEncuesta runs the pane builders first and then enlazarColumnas and
 * vincularCampos, because vincularCampos registers leave checks on widgets the builders have just
 * created. LimpiarFormulario puts the form back to an empty record's defaults, blanks the result
 * labels and disables Guardar and Cancelar. The pavement buttons switch the stacked pane and the
 * quantity captions. The three failure lists feed a read-only total that is checked on every
 * change, and each path ends by refreshing the Evaluar button through actualizarEvaluar.
 */
#include "survey/gui/frmDatosTerreno.h"

#include "evaluation/Entradas.h"
#include "evaluation/ListasEncuesta.h"
#include "fields/TextoNumero.h"
#include "fields/gui/Campos.h"
#include "scope/gui/Listas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Survey form: fields, defaults, reset, pavement switch, failure total and leave checks.

namespace {

// Starting text of the failure total, shown before any failure has been chosen.
const QString kCeroEntero = QStringLiteral("0");

// Removes every colon and then the surrounding spaces, so the caption "Inicio del Tramo :" gives
// the accessible name "Inicio del Tramo".
QString sinDosPuntos(const QString& titulo) {
    return QString(titulo).remove(QLatin1Char(':')).trimmed();
}

// A field with its caption; the caption names the field for assistive tools unless `nombre`
// says which of two equal captions it is.
QLabel* rotular(QWidget* control, const char* objeto, const QString& titulo,
                const QString& tooltip = {}, const QString& nombre = {}) {
    control->setObjectName(QLatin1String(objeto));
    // The label gets the control's parent widget, so a control must already have its parent when
    // it is captioned.
    auto* etiqueta = new QLabel(titulo, control->parentWidget());
    etiqueta->setBuddy(control);
    control->setAccessibleName(nombre.isEmpty() ? sinDosPuntos(titulo) : nombre);
    // With no tooltip, the control's and label's existing tooltips and descriptions are left
    // untouched.
    if (!tooltip.isEmpty()) {
        control->setToolTip(tooltip);
        control->setAccessibleDescription(tooltip);
        etiqueta->setToolTip(tooltip);
    }
    return etiqueta;
}

// A pick-only list holding the entries in the given order, widened to fit its longest entry.
QComboBox* lista(QWidget* padre, const QStringList& entradas) {
    auto* c = new QComboBox(padre);
    c->setEditable(false);
    c->addItems(entradas);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

// Caption above the field, for the columns of the slab, failure and traffic grids.
void columna(QGridLayout* rejilla, int col, QWidget* control, QLabel* etiqueta) {
    // The caption goes in row 0 and the control in row 1, so each call on the same grid adds one
    // column at `col`.
    etiqueta->setAlignment(Qt::AlignCenter);
    rejilla->addWidget(etiqueta, 0, col);
    rejilla->addWidget(control, 1, col);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Layout

void frmDatosTerreno::construirEncuesta() {
    construirVia();
    construirHormigon();
    construirAsfalto();
    construirRugosidad();
    construirTransito();
    enlazarColumnas();
    vincularCampos();
}

void frmDatosTerreno::construirVia() {
    auto* rejilla = new QGridLayout(pbxVia);
    // A field in column 0 spans three grid columns (1 to 3) to the right edge; any other spans
    // one.
    auto fila = [&](QWidget* control, const char* objeto, const QString& titulo, int f, int c,
                    const QString& tooltip = {}) {
        rejilla->addWidget(rotular(control, objeto, titulo, tooltip), f, c);
        rejilla->addWidget(control, f, c + 1, 1, c == 0 ? 3 : 1);
    };
    txtNombreVia = new QLineEdit(pbxVia);
    cbxCalzada = lista(pbxVia, encuesta::kCalzadas);
    txtTrInicio = new QLineEdit(pbxVia);
    txtTrFin = new QLineEdit(pbxVia);
    fila(txtNombreVia, "txtNombreVia", QStringLiteral("Nombre de la Vía:"), 0, 0);
    rejilla->addWidget(rotular(cbxCalzada, "cbxCalzada", QStringLiteral("Identificación Calzada:")),
                       1, 0);
    // Calzada spans only columns 1 and 2, leaving column 3 free for the "Repetir calle" box.
    rejilla->addWidget(cbxCalzada, 1, 1, 1, 2);
    chkRepetirCalle = new QCheckBox(QStringLiteral("Repetir calle"), pbxVia);
    chkRepetirCalle->setObjectName(QStringLiteral("chkRepetirCalle"));
    chkRepetirCalle->setToolTip(QStringLiteral("Al guardar, conservar el nombre de la vía y la "
                                               "calzada para el tramo siguiente"));
    // The box has no separate caption, so its tooltip also serves as its accessible description,
    // as rotular does for captioned fields.
    chkRepetirCalle->setAccessibleDescription(chkRepetirCalle->toolTip());
    rejilla->addWidget(chkRepetirCalle, 1, 3);
    fila(txtTrInicio, "txtTrInicio", QStringLiteral("Inicio del Tramo :"), 2, 0);
    fila(txtTrFin, "txtTrFin", QStringLiteral("Fin del Tramo:"), 3, 0);

    txtLong = new QLineEdit(pbxVia);
    txtAncho = new QLineEdit(pbxVia);
    rejilla->addWidget(rotular(txtLong, "txtLong", QStringLiteral("Longitud:")), 4, 0);
    rejilla->addWidget(txtLong, 4, 1);
    // Two fields are captioned "Ancho": this one is the road's.
    rejilla->addWidget(
        rotular(txtAncho, "txtAncho", QStringLiteral("Ancho:"), {}, QStringLiteral("Ancho Vía")), 4,
        2);
    rejilla->addWidget(txtAncho, 4, 3);

    cbxNumPist = lista(pbxVia, encuesta::kPistas);
    cbxEstado = lista(pbxVia, encuesta::kEstadosPavimento);
    rejilla->addWidget(rotular(cbxNumPist, "cbxNumPist", QStringLiteral("Pistas:"),
                               QStringLiteral("Número de pistas")),
                       5, 0);
    rejilla->addWidget(cbxNumPist, 5, 1);
    rejilla->addWidget(rotular(cbxEstado, "cbxEstado", QStringLiteral("Estado:")), 5, 2);
    rejilla->addWidget(cbxEstado, 5, 3);

    auto* marco = new QGroupBox(QStringLiteral("Pavimento"), pbxVia);
    marco->setObjectName(QStringLiteral("fraPavimento"));
    auto* botones = new QHBoxLayout(marco);
    // The group belongs to the form and is exclusive. Checking one button unchecks the other, so
    // toggled fires twice per switch, and only the true signal calls cambiarPavimento, once per
    // switch.
    grupoPavimento = new QButtonGroup(this);
    grupoPavimento->setObjectName(QStringLiteral("grupoPavimento"));
    grupoPavimento->setExclusive(true);
    auto opcion = [&](const char* objeto, const QString& texto) {
        auto* b = new QPushButton(texto, marco);
        b->setObjectName(QLatin1String(objeto));
        b->setCheckable(true);
        grupoPavimento->addButton(b);
        botones->addWidget(b);
        connect(b, &QPushButton::toggled, this, [this](bool marcado) {
            if (marcado)
                cambiarPavimento();
        });
        return b;
    };
    obHcv = opcion("obHcv", QStringLiteral("Hormigón"));
    obAsf = opcion("obAsf", QStringLiteral("Asfalto"));
    rejilla->addWidget(marco, 6, 0, 1, 4);
    // The empty row 7 takes the spare height so the rows stay at the top; columns 1 and 3 share
    // the spare width equally.
    rejilla->setRowStretch(7, 1);
    rejilla->setColumnStretch(1, 1);
    rejilla->setColumnStretch(3, 1);
}

void frmDatosTerreno::construirHormigon() {
    auto* rejilla = new QGridLayout(pbxHormigon);
    txtGrFis = new QLineEdit(pbxHormigon);
    txtRL = new QLineEdit(pbxHormigon);
    rejilla->addWidget(rotular(txtGrFis, "txtGrFis", QStringLiteral("Grietas y Fisuras:")), 0, 0);
    rejilla->addWidget(txtGrFis, 0, 1);
    rejilla->addWidget(rotular(txtRL, "txtRL", QStringLiteral("Reemp Losas:")), 1, 0);
    rejilla->addWidget(txtRL, 1, 1);

    auto* losas = new QGroupBox(QStringLiteral("Losas Sección Transversal"), pbxHormigon);
    losas->setObjectName(QStringLiteral("fraLosas"));
    auto* columnas = new QGridLayout(losas);
    txtNoLosas = new QLineEdit(losas);
    txtAnchoLosas = new QLineEdit(losas);
    txtLargoLosas = new QLineEdit(losas);
    // The slab captions repeat words used elsewhere, such as the road's "Ancho", so each
    // accessible name adds "Losas" to tell them apart.
    columna(
        columnas, 0, txtNoLosas,
        rotular(txtNoLosas, "txtNoLosas", QStringLiteral("N° :"), {}, QStringLiteral("N° Losas")));
    columna(columnas, 1, txtAnchoLosas,
            rotular(txtAnchoLosas, "txtAnchoLosas", QStringLiteral("Ancho"), {},
                    QStringLiteral("Ancho Losas")));
    columna(columnas, 2, txtLargoLosas,
            rotular(txtLargoLosas, "txtLargoLosas", QStringLiteral("Largo"), {},
                    QStringLiteral("Largo Losas")));
    rejilla->addWidget(losas, 2, 0, 1, 2);

    cbxSello = lista(pbxHormigon, encuesta::kEstadosSello);
    // This caption has no colon, so sinDosPuntos returns it unchanged as the accessible name.
    rejilla->addWidget(rotular(cbxSello, "cbxSello", QStringLiteral("Sello Junturas")), 3, 0);
    rejilla->addWidget(cbxSello, 3, 1);
    rejilla->setRowStretch(4, 1);
}

void frmDatosTerreno::construirAsfalto() {
    auto* columnaAsfalto = new QVBoxLayout(pbxAsfalto);
    columnaAsfalto->addWidget(new QLabel(QStringLiteral("Porcentaje de fallas:"), pbxAsfalto));
    auto* rejilla = new QGridLayout;
    columnaAsfalto->addLayout(rejilla);
    cbxBaches = lista(pbxAsfalto, encuesta::kBaches);
    cbxGrietas = lista(pbxAsfalto, encuesta::kGrietas);
    // The loosened-surface list offers the same entries as the cracks list.
    cbxDespr = lista(pbxAsfalto, encuesta::kGrietas);
    txtPorcTot = new QLineEdit(pbxAsfalto);
    columna(rejilla, 0, cbxBaches,
            rotular(cbxBaches, "cbxBaches", QStringLiteral("Baches"),
                    QStringLiteral("Estimación de superficie con hoyos")));
    columna(rejilla, 1, cbxGrietas,
            rotular(cbxGrietas, "cbxGrietas", QStringLiteral("Grietas"),
                    QStringLiteral("Estimación de superficie agrietada")));
    columna(rejilla, 2, cbxDespr,
            rotular(cbxDespr, "cbxDespr", QStringLiteral("Desprend"),
                    QStringLiteral("Estimación de superficie desprendida")));
    columna(rejilla, 3, txtPorcTot, rotular(txtPorcTot, "txtPorcTot", QStringLiteral("% Total")));
    // Computed, never typed: read-only on grey, and out of the Tab and Enter walk.
    txtPorcTot->setReadOnly(true);
    txtPorcTot->setFocusPolicy(Qt::ClickFocus);
    txtPorcTot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette gris = txtPorcTot->palette();
    // Giving the text area the window's colour greys it out.
    gris.setColor(QPalette::Base, gris.color(QPalette::Window));
    txtPorcTot->setPalette(gris);
    // Starts the total at "0" to match the lists before any failure is picked.
    txtPorcTot->setText(kCeroEntero);
    txtPorcTot->setMaximumWidth(80);
    rejilla->setColumnStretch(4, 1);

    auto* fila = new QHBoxLayout;
    columnaAsfalto->addLayout(fila);
    cbxAhuell = lista(pbxAsfalto, encuesta::kAhuellamientos);
    fila->addWidget(rotular(cbxAhuell, "cbxAhuell", QStringLiteral("mm Ahuellam"),
                            QStringLiteral("Profundidad del ahuellamiento")));
    fila->addWidget(cbxAhuell);
    fila->addStretch();
    columnaAsfalto->addStretch();

    // activated is emitted only when the user picks an entry, not when code sets the index, so
    // only user choices recompute the total here.
    for (QComboBox* c : {cbxBaches, cbxGrietas, cbxDespr})
        connect(c, &QComboBox::activated, this, &frmDatosTerreno::fallaElegida);
    // textChanged also fires on setText from code, so every total fallaElegida writes passes
    // through the over-100% check.
    connect(txtPorcTot, &QLineEdit::textChanged, this, &frmDatosTerreno::totalFallasCambiado);
}

void frmDatosTerreno::construirRugosidad() {
    auto* fila = new QHBoxLayout(pbxRugosidad);
    cbxRugosidad = lista(pbxRugosidad, encuesta::kRugosidades);
    fila->addWidget(rotular(cbxRugosidad, "cbxRugosidad", QStringLiteral("Apreciación visual:"),
                            QStringLiteral("Calificación de la rugosidad")));
    fila->addWidget(cbxRugosidad, 1);
}

void frmDatosTerreno::construirTransito() {
    auto* fila = new QHBoxLayout(pbxTransito);
    // The four counts of one hour; captions repeat, so each name says which hour it is.
    auto horario = [&](const QString& titulo, std::initializer_list<QLineEdit**> campos,
                       std::initializer_list<const char*> objetos) {
        auto* g = new QGroupBox(titulo, pbxTransito);
        auto* rejilla = new QGridLayout(g);
        const QString titulos[] = {QStringLiteral("VL"), QStringLiteral("B y TB"),
                                   QStringLiteral("C2E"), QStringLiteral("C+2E")};
        const QString tooltips[] = {
            QStringLiteral("Vehículos livianos"), QStringLiteral("Buses y taxibuses"),
            QStringLiteral("Camiones de 2 ejes"), QStringLiteral("Camiones de más de 2 ejes")};
        int i = 0;
        auto objeto = objetos.begin();
        for (QLineEdit** campo : campos) {
            *campo = new QLineEdit(g);
            columna(rejilla, i, *campo,
                    rotular(*campo, *objeto, titulos[i], tooltips[i],
                            titulos[i] + QLatin1Char(' ') + titulo));
            ++i;
            ++objeto;
        }
        // The empty row 2 takes the spare height so the count fields stay at the top.
        rejilla->setRowStretch(2, 1);
        // Both hour groups get stretch 1 and so share the row's width equally.
        fila->addWidget(g, 1);
    };
    horario(QStringLiteral("Horario Fuera de Punta"), {&txtVLfp, &txtBTBfp, &txtC2Efp, &txtC3Efp},
            {"txtVLfp", "txtBTBfp", "txtC2Efp", "txtC3Efp"});
    horario(QStringLiteral("Horario Punta"), {&txtVLpp, &txtBTBpp, &txtC2Epp, &txtC3Epp},
            {"txtVLpp", "txtBTBpp", "txtC2Epp", "txtC3Epp"});

    cbxLC = lista(pbxTransito, encuesta::kLocomocion);
    auto* lc = new QVBoxLayout;
    lc->addWidget(rotular(cbxLC, "cbxLC", QStringLiteral("Loc Colect"),
                          QStringLiteral("Locomoción colectiva")));
    lc->addWidget(cbxLC);
    lc->addStretch();
    fila->addLayout(lc);
}

void frmDatosTerreno::vincularCampos() {
    // The Campos object is parented to the form and must exist before any leave check or Enter
    // jump is registered below.
    campos_ = new fields::Campos(this);
    vincularColumnas();
    for (QWidget* c : std::initializer_list<QWidget*>{cbxAno, chkRepetirCalle})
        campos_->saltarConEnter(c);

    campos_->alIntentarSalir(txtLong, [this] {
        // comprobarNoCero returns false only after telling the user why; any text that leerCampo
        // reads as nonzero is accepted.
        return comprobarNoCero(txtLong, QStringLiteral("No se acepta longitud 0"));
    });
    campos_->alIntentarSalir(txtAncho, [this] {
        return comprobarNoCero(txtAncho, QStringLiteral("No se acepta ancho 0"));
    });
    campos_->alIntentarSalir(txtLargoLosas, [this] {
        // When focus is heading for the Asfalto button, the || short-circuits past the slab check,
        // so the user can switch pavement with the slab fields unfilled and no message appears.
        return haciaAsfalto() || comprobarNoCero(txtLargoLosas, QStringLiteral("Largo Losas > 0"));
    });
    campos_->alIntentarSalir(txtNoLosas, [this] { return haciaAsfalto() || comprobarNoLosas(); });
    campos_->alIntentarSalir(txtAnchoLosas,
                             [this] { return haciaAsfalto() || comprobarAnchoLosas(); });
    // Leaving any slab field refreshes the Evaluar button, whether or not a check ran.
    for (QLineEdit* c : {txtNoLosas, txtAnchoLosas, txtLargoLosas})
        campos_->alSalir(c, [this] { losasAbandonadas(); });
}

// Top to bottom, left to right, so that Enter walks the survey and ends on "Evaluar".
void frmDatosTerreno::ordenarTabulacion() {
    const QList<QWidget*> orden{
        cbxRegiones, cbxProvincia,    cbxComuna,     txtLocalidad,  cbxAno,    txtNombreVia,
        cbxCalzada,  chkRepetirCalle, txtTrInicio,   txtTrFin,      txtLong,   txtAncho,
        cbxNumPist,  cbxEstado,       obHcv,         obAsf,         txtGrFis,  txtRL,
        txtNoLosas,  txtAnchoLosas,   txtLargoLosas, cbxSello,      cbxBaches, cbxGrietas,
        cbxDespr,    cbxAhuell,       cbxRugosidad,  txtVLfp,       txtBTBfp,  txtC2Efp,
        txtC3Efp,    txtVLpp,         txtBTBpp,      txtC2Epp,      txtC3Epp,  cbxLC,
        cmdProces,   cmdGuardar,      cmdCancelar,   bopInfTerreno, Option3,   obProgInv,
        Ayuda,       obSalir};
    // Starting at 1 links each widget to the one before it: the 44 widgets give 43 links, from
    // cbxRegiones to obSalir.
    for (qsizetype i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);
    // Focus starts at the first widget of the chain.
    cbxRegiones->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Defaults and reset

void frmDatosTerreno::LimpiarFormulario() {
    const QDate hoy = plataforma_.reloj.hoy();
    // The range runs from 2000-01-01 to today, so no future inspection date can be picked; the
    // date itself is reset to today.
    dteFechaInspeccion->setDateRange(QDate(2000, 1, 1), hoy);
    dteFechaInspeccion->setDate(hoy);
    // Zero means no correction year, so a save after this reset takes its year from
    // anoPostulacion().
    anoCorreccion_ = 0;
    const QString ano = QString::number(plataforma_.reloj.hoy().year());
    // If the current year is not in the list, the first entry is chosen; anoElegido then runs with
    // whichever index is selected.
    if (!scope::seleccionarEntrada(cbxAno, ano))
        cbxAno->setCurrentIndex(0);
    anoElegido(cbxAno->currentIndex());
    // The survey's defaults are the record's; the locality belongs with the scope, which stays.
    llenarControles(RegistroEncuesta(), QStringLiteral("Localidad"));

    // Blanks all 18 result labels, the same set mostrarVigencia enables and disables.
    for (QLabel* l :
         {lblIGr, lblC1, lblC2, lblC3, lblP, lblTMDA, lblVP, lblPolSug, lblCasoTipo, lblBNA, lblBC,
          lblTIR, lblSJGr, lblRPL, lblRePavCap, lblRepavAsf, lblPresup, lblPolitica})
        l->setText(QString()); // unlike clear(), tells assistive technology

    // With no evaluated record, actualizarEvaluar enables Evaluar only once nothing is missing.
    // ultimaEvaluacion_ is not cleared, so the next evaluation can still keep the other pavement's
    // quantities from it.
    registroEvaluado_.reset();
    // Re-enables the labels so the next result does not appear greyed out.
    mostrarVigencia(true);
    marcarCorreccion(0);
    cmdCancelar->setEnabled(false);
    cmdGuardar->setEnabled(false);
    actualizarEvaluar();
}

// ---------------------------------------------------------------------------------------------
// Pavement switch and failure total

void frmDatosTerreno::cambiarPavimento() {
    // Only obHcv is read: any state other than Hormigón checked, including neither button checked,
    // shows the asphalt pane and captions.
    const bool hormigon = obHcv->isChecked();
    pilaPavimento->setCurrentWidget(hormigon ? pbxHormigon : pbxAsfalto);
    auto rotularCantidad = [](QLabel* titulo, QLabel* etiqueta, const QString& texto,
                              const QString& tooltip) {
        titulo->setText(texto);
        etiqueta->setToolTip(tooltip);
        etiqueta->setAccessibleDescription(tooltip);
    };
    if (hormigon) {
        rotularCantidad(tituloSJGr, lblSJGr, QStringLiteral("Sello J-Gr"),
                        QStringLiteral("Sello de junturas y grietas"));
        rotularCantidad(tituloRPL, lblRPL, QStringLiteral("R. Losas"),
                        QStringLiteral("Reemplazo parcial de losas"));
        rotularCantidad(tituloRePavCap, lblRePavCap, QStringLiteral("Repavim"),
                        QStringLiteral("Rehabilitación pavimento"));
    } else {
        rotularCantidad(tituloSJGr, lblSJGr, QStringLiteral("Sello Asf"),
                        QStringLiteral("Sello asfáltico"));
        rotularCantidad(tituloRPL, lblRPL, QStringLiteral("Recapado"),
                        QStringLiteral("Recapado asfáltico"));
        rotularCantidad(tituloRePavCap, lblRePavCap, QStringLiteral("Bacheo"),
                        QStringLiteral("Bacheo profundo"));
    }
    // The fourth quantity column is shown for asphalt only, which matches mostrarResultado leaving
    // that label alone for concrete.
    lblRepavAsf->setVisible(!hormigon);
    tituloRepavAsf->setVisible(!hormigon);
}

void frmDatosTerreno::fallaElegida() {
    // Each list's current text is read as a number and the three are combined by totalFallas.
    // Writing the result triggers totalFallasCambiado through textChanged.
    const double total = evaluation::totalFallas(fields::leerNumero(cbxBaches->currentText()),
                                                 fields::leerNumero(cbxGrietas->currentText()),
                                                 fields::leerNumero(cbxDespr->currentText()));
    txtPorcTot->setText(fields::textoPlano(total));
    actualizarEvaluar();
}

void frmDatosTerreno::totalFallasCambiado() {
    // Reported, not refused: the lists keep their values and the evaluation can still run.
    if (evaluation::totalFallasExcede(fields::leerNumero(txtPorcTot->text())))
        plataforma_.mensajes.error(platform::kTituloError,
                                   QStringLiteral("La Superficie fallada excede") + QChar(13) +
                                       QStringLiteral("el 100% del Pavimento"));
    actualizarEvaluar();
}

// ---------------------------------------------------------------------------------------------
// Leave checks

bool frmDatosTerreno::comprobarNoCero(QLineEdit* campo, const QString& mensaje) {
    // Any text that leerCampo reads as zero is refused with an information message.
    if (fields::leerCampo(campo->text()) != 0)
        return true;
    plataforma_.mensajes.informar(platform::kTituloInformacion, mensaje);
    return false;
}

bool frmDatosTerreno::comprobarNoLosas() {
    const double n = fields::leerCampo(txtNoLosas->text());
    // A count of zero is refused outright, before the doubtful-count question is asked.
    if (n == 0) {
        plataforma_.mensajes.informar(platform::kTituloInformacion, QStringLiteral("N° Losas > 0"));
        return false;
    }
    // For a doubtful count, answering no selects the text so it can be retyped and refuses the
    // leave; answering yes accepts it.
    if (evaluation::numeroLosasDudoso(n) &&
        !plataforma_.mensajes.preguntar(platform::kTituloInformacion,
                                        QStringLiteral("¿Está seguro del número de "
                                                       "losas?"))) {
        fields::Campos::seleccionarTexto(txtNoLosas);
        return false;
    }
    return true;
}

bool frmDatosTerreno::comprobarAnchoLosas() {
    const double ancho = fields::leerCampo(txtAnchoLosas->text());
    // A zero width refuses the leave but still goes on to the correspondence question, so the user
    // may see two messages in a row.
    bool acepta = true;
    if (ancho == 0) {
        plataforma_.mensajes.informar(platform::kTituloInformacion,
                                      QStringLiteral("Ancho Losas > 0"));
        acepta = false;
    }
    // Checks the slab count and slab width against the road width in txtAncho.
    if (!evaluation::anchoLosasCorresponde(fields::leerCampo(txtNoLosas->text()), ancho,
                                           fields::leerCampo(txtAncho->text()))) {
        const QString pregunta = QStringLiteral("Ancho losas no corresponde.") + QChar(13) +
                                 QChar(13) + QStringLiteral("¿Necesita hacer cambios?");
        // Answering yes selects the width for retyping and refuses; answering no leaves `acepta`
        // as the zero check set it.
        if (plataforma_.mensajes.preguntar(platform::kTituloInformacion, pregunta)) {
            fields::Campos::seleccionarTexto(txtAnchoLosas);
            acepta = false;
        }
    }
    return acepta;
}

void frmDatosTerreno::losasAbandonadas() {
    // Only refreshes the Evaluar button, so a slab change is reflected as soon as its field is
    // left.
    actualizarEvaluar();
}

bool frmDatosTerreno::haciaAsfalto() const {
    // True when the focus leaving the current field is headed for the Asfalto button.
    return campos_->destinoSalida() == obAsf;
}
