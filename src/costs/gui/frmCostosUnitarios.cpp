/*
 * A window for editing the unit costs of one territorial scope. The constructor builds four level
 * buttons in an exclusive QButtonGroup, three lists, and seven amount fields indexed by
 * costs::Accion. Any change of level or list entry goes through fijarNivel and then
 * mostrarEnVigor. mostrarEnVigor reads the set in force through costs::enVigor and, unless
 * modificados_ is set, writes its values into the fields with cargando_ raised, so the edit
 * handler ignores them. HabilitarGuardar enables saving only when every field is positive and
 * differs from the set in force. cmdGuardar_Click resolves the key, asks before replacing a stored
 * set, writes through costs::reemplazar, redisplays and emits costosGuardados.
 */
#include "costs/gui/frmCostosUnitarios.h"

#include "app/Module1.h"
#include "fields/TextoNumero.h"
#include "fields/gui/Campos.h"
#include "platform/gui/Accesibilidad.h"
#include "scope/Territorio.h"
#include "scope/gui/Listas.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The window flags keep a title bar but drop the default close, minimise and maximise buttons, so
// Volver is the button offered for leaving.
frmCostosUnitarios::frmCostosUnitarios(platform::Plataforma plataforma, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      plataforma_(plataforma) {
    setObjectName(QStringLiteral("frmCostosUnitarios"));
    setWindowTitle(QStringLiteral("Costos Unitarios"));
    // Every caption of the window is dark blue, the colour of the lists not chosen.
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(paleta);
    auto* raiz = new QVBoxLayout(this);
    auto* marco = new QGroupBox(QStringLiteral("Ámbito Territorial de Costos Unitarios"), this);
    auto* rejilla = new QGridLayout(marco);
    // Each button's id is its grid column, and it must equal int(Nivel): Regional 0, Provincial 1,
    // Comunal 2, Nacional 3. nivel() and fijarNivel cast between the two, so the order of the enum
    // and of the opcion calls must agree.
    grupoNivel = new QButtonGroup(this);
    auto opcion = [&](const char* nombre, const QString& texto, const QString& tooltip, int col) {
        auto* b = new QPushButton(texto, marco);
        b->setObjectName(QLatin1String(nombre));
        b->setToolTip(tooltip);
        b->setCheckable(true);
        grupoNivel->addButton(b, col);
        rejilla->addWidget(b, 0, col);
        return b;
    };
    auto lista = [&](const char* nombre, int col) {
        auto* c = new QComboBox(marco);
        c->setObjectName(QLatin1String(nombre));
        rejilla->addWidget(c, 1, col);
        return c;
    };
    obRegion = opcion("obRegion", QStringLiteral("Regional"),
                      QStringLiteral("Registrar valores promedio de la Región"), 0);
    obProvincia = opcion("obProvincia", QStringLiteral("Provincial"),
                         QStringLiteral("Registrar valores promedio de la Provincia"), 1);
    obComuna = opcion("obComuna", QStringLiteral("Comunal"),
                      QStringLiteral("Registrar valores válidos para la comuna"), 2);
    obNacional = opcion("obNacional", QStringLiteral("Nacional"),
                        QStringLiteral("Registrar valores para todo el país: rigen donde no hay "
                                       "valores comunales, provinciales ni regionales"),
                        3);
    cbxRegiones = lista("cbxRegiones", 0);
    // Only the region list is filtered; eventFilter ignores it until regionBloqueada_ is set.
    cbxRegiones->installEventFilter(this);
    cbxProvincia = lista("cbxProvincia", 1);
    cbxComuna = lista("cbxComuna", 2);
    // The national column has a label instead of a list, which is why nombreNivel returns an empty
    // name for Nacional.
    rejilla->addWidget(new QLabel(QStringLiteral("Todo el país"), marco), 1, 3);
    for (QPushButton* b : {obRegion, obProvincia, obComuna, obNacional})
        b->setAccessibleDescription(b->toolTip());
    for (auto [c, n] : {std::pair{cbxRegiones, "Región"}, std::pair{cbxProvincia, "Provincia"},
                        std::pair{cbxComuna, "Comuna"}})
        c->setAccessibleName(QString::fromUtf8(n));
    raiz->addWidget(marco);
    lblEnVigor = new QLabel(this);
    lblEnVigor->setObjectName(QStringLiteral("lblEnVigor"));
    lblEnVigor->setWordWrap(true);
    platform::anunciarValor(lblEnVigor, QStringLiteral("Costos en vigor"));
    raiz->addWidget(lblEnVigor);

    auto* comportamiento = new fields::Campos(this);
    auto* valores = new QHBoxLayout;
    auto panel =
        [&](const QString& titulo,
            std::initializer_list<std::tuple<costs::Accion, const char*, const char*>> filas) {
            auto* g = new QGroupBox(titulo, this);
            auto* forma = new QFormLayout(g);
            forma->addRow(new QLabel(QStringLiteral("Valores: UF"), g));
            for (const auto& [accion, nombre, texto] : filas) {
                auto* campo = new QLineEdit(g);
                campo->setObjectName(QLatin1String(nombre));
                campo->setAccessibleName(QString::fromUtf8(texto));
                comportamiento->monto(campo);
                comportamiento->alSalir(campo, [this, campo] { costoAbandonado(campo); });
                // textChanged also fires for programmatic setText, so cargando_ keeps loaded
                // values from counting as typed ones. Clearing lblAviso drops a previous save
                // message as soon as the user edits again.
                connect(campo, &QLineEdit::textChanged, this, [this] {
                    if (cargando_)
                        return;
                    modificados_ = true;
                    lblAviso->setText(QString());
                    HabilitarGuardar();
                });
                // Fields are stored by enum value, not by creation order, so index i in leerCampos
                // and escribirCostos always means Accion i.
                campos_[accion] = campo;
                forma->addRow(QString::fromUtf8(texto), campo);
            }
            valores->addWidget(g);
        };
    panel(QStringLiteral("Pavimentos de hormigón"),
          {{costs::SellJuGr, "txtSellJuGri", "Sellos de junturas y grietas (ml)"},
           {costs::ReemParLos, "txtReeParLos", "Reemplazo parcial de losas (m2)"},
           {costs::RehabHCV, "txtRepavHcv", "Repavimentación hormigón (m2)"}});
    panel(QStringLiteral("Pavimentos de asfalto"),
          {{costs::SellAsf, "txtSellSup", "Sellado superficial (m2)"},
           {costs::Recapado, "txtRecap", "Recapado asfáltico (m2)"},
           {costs::Bacheo, "txtBacheProf", "Bacheo profundo (m2)"},
           {costs::RehabAsf, "txtRepavAsf", "Repavimentación (m2)"}});
    raiz->addLayout(valores);
    raiz->addStretch();

    auto* comandos = new QHBoxLayout;
    lblAviso = new QLabel(this);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    QPalette verde = lblAviso->palette();
    verde.setColor(QPalette::WindowText, QColor(0, 100, 0));
    lblAviso->setPalette(verde);
    platform::anunciarValor(lblAviso, QStringLiteral("Aviso"));
    comandos->addWidget(lblAviso);
    cmdGuardar = new QPushButton(QStringLiteral("Guardar"), this);
    cmdGuardar->setObjectName(QStringLiteral("cmdGuardar"));
    cmdGuardar->setToolTip(QStringLiteral("Guardar valores"));
    cmdGuardar->setAccessibleDescription(cmdGuardar->toolTip());
    // The button starts disabled; from here on only HabilitarGuardar decides its state.
    cmdGuardar->setEnabled(false);
    cmdTerminar = new QPushButton(QStringLiteral("Volver"), this);
    cmdTerminar->setObjectName(QStringLiteral("cmdTerminar"));
    comandos->addStretch();
    comandos->addWidget(cmdGuardar);
    comandos->addWidget(cmdTerminar);
    raiz->addLayout(comandos);
    platform::enterPulsaBotones(this);

    // setChecked does not emit idClicked, so this sets the starting level without reading the
    // database before the window is first shown.
    fijarNivel(Nivel::Regional);
    connect(grupoNivel, &QButtonGroup::idClicked, this, [this](int id) {
        fijarNivel(static_cast<Nivel>(id));
        mostrarEnVigor();
    });
    // activated fires only on a user's choice. Programmatic selections from the main window come
    // in through the seleccionar methods instead.
    connect(cbxRegiones, &QComboBox::activated, this, [this] { regionElegida(); });
    connect(cbxProvincia, &QComboBox::activated, this, [this] { provinciaElegida(); });
    connect(cbxComuna, &QComboBox::activated, this, [this] { mostrarEnVigor(); });
    connect(cmdGuardar, &QPushButton::clicked, this, &frmCostosUnitarios::cmdGuardar_Click);
    connect(cmdTerminar, &QPushButton::clicked, this, &frmCostosUnitarios::cmdTerminar_Click);
}

void frmCostosUnitarios::cmdTerminar_Click() {
    // The question is asked only when typed costs are pending. Answering no keeps the window open
    // with the fields untouched.
    if (modificados_ &&
        !plataforma_.mensajes.preguntar(platform::kTituloInformacion,
                                        QStringLiteral("Los costos escritos no se han guardado.") +
                                            QChar(13) + QStringLiteral("¿Volver sin guardarlos?")))
        return;
    // A confirmed exit drops the pending edits. abrir later reloads the fields, because
    // mostrarEnVigor writes them whenever modificados_ is false.
    modificados_ = false;
    fijarNivel(Nivel::Regional);
    cmdGuardar->setEnabled(false);
    hide();
    emit volver();
}

void frmCostosUnitarios::rellenarRegiones(const QStringList& nombres) {
    scope::rellenarLista(cbxRegiones, nombres);
}
void frmCostosUnitarios::rellenarProvincias(const QStringList& nombres) {
    scope::rellenarLista(cbxProvincia, nombres);
}
void frmCostosUnitarios::rellenarComunas(const QStringList& nombres) {
    scope::rellenarLista(cbxComuna, nombres);
}

// A region chosen by the cascade also presses Regional. While the window is hidden, the database
// read is skipped; abrir does it when the window is shown.
void frmCostosUnitarios::seleccionarRegion(const QString& nombre) {
    scope::seleccionarEntrada(cbxRegiones, nombre);
    regionElegida();
}

void frmCostosUnitarios::seleccionarProvincia(const QString& nombre) {
    scope::seleccionarEntrada(cbxProvincia, nombre);
    provinciaElegida();
}

void frmCostosUnitarios::seleccionarComuna(const QString& nombre) {
    // A commune choice changes no level.
    scope::seleccionarEntrada(cbxComuna, nombre);
    if (isVisible())
        mostrarEnVigor();
}

void frmCostosUnitarios::abrir() {
    fijarNivel(Nivel::Regional);
    regionBloqueada_ = true;
    modificados_ = false;
    lblAviso->setText(QString());
    mostrarEnVigor();
    show();
}

bool frmCostosUnitarios::eventFilter(QObject* objeto, QEvent* evento) {
    // Events for other objects, and for the region list before the first opening, take the default
    // path.
    if (objeto != cbxRegiones || !regionBloqueada_)
        return QWidget::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Returning true consumes the event, so the list neither opens nor changes its entry.
        return true;
    case QEvent::KeyPress: {
        // Tab still moves on; every other key would pick or open the list.
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        return tecla != Qt::Key_Tab && tecla != Qt::Key_Backtab;
    }
    default:
        return QWidget::eventFilter(objeto, evento);
    }
}

void frmCostosUnitarios::Cerrar() {
    // This ends the application's event loop with code 0, not just this window.
    QApplication::exit(0);
}

void frmCostosUnitarios::fijarNivel(Nivel nivel) {
    // In an exclusive group, checking one button unchecks the others.
    grupoNivel->button(int(nivel))->setChecked(true);
    const QList<QComboBox*> listas{cbxRegiones, cbxProvincia, cbxComuna};
    // List i is highlighted when i equals int(nivel). For Provincial, cbxProvincia gets the
    // highlight colour with white text and the other two lists turn white with dark blue text. For
    // Nacional (3) no list matches, so all three stay white.
    for (int i = 0; i < listas.size(); ++i) {
        QPalette paleta = listas[i]->palette();
        const bool activa = i == int(nivel);
        paleta.setColor(QPalette::Base, activa ? palette().color(QPalette::Highlight) : Qt::white);
        paleta.setColor(QPalette::Button,
                        activa ? palette().color(QPalette::Highlight) : Qt::white);
        paleta.setColor(QPalette::Text, activa ? QColor(Qt::white) : QColor(0, 0, 128));
        paleta.setColor(QPalette::ButtonText, activa ? QColor(Qt::white) : QColor(0, 0, 128));
        listas[i]->setPalette(paleta);
    }
}

void frmCostosUnitarios::regionElegida() {
    fijarNivel(Nivel::Regional);
    if (isVisible())
        mostrarEnVigor();
}

void frmCostosUnitarios::provinciaElegida() {
    fijarNivel(Nivel::Provincial);
    const QSqlDatabase bd = Module1::conexion();
    // The commune list is refilled from the chosen province's code, so it shows only that
    // province's communes. When the list comes back empty, no entry is selected.
    rellenarComunas(scope::comunas(scope::codigoProvincia(cbxProvincia->currentText(), bd), bd));
    if (cbxComuna->count() > 0)
        cbxComuna->setCurrentIndex(0);
    if (isVisible())
        mostrarEnVigor();
}

QString frmCostosUnitarios::nombreNivel(Nivel n) const {
    switch (n) {
    case Nivel::Regional:
        return cbxRegiones->currentText();
    case Nivel::Provincial:
        return cbxProvincia->currentText();
    case Nivel::Comunal:
        return cbxComuna->currentText();
    case Nivel::Nacional:
        break;
    }
    // For Nacional the name is empty; costs::clave gives the national key whatever the name.
    return {};
}

void frmCostosUnitarios::mostrarEnVigor() {
    const Nivel n = nivel();
    const QString nombre = nombreNivel(n);
    const QSqlDatabase bd = Module1::conexion();
    const QString clave = costs::clave(n, nombre, bd);
    // Clearing first means any failure below leaves no set in force, so HabilitarGuardar finds no
    // match and judges only the fields.
    enVigor_.reset();
    QString texto;
    if (clave.isEmpty()) {
        texto = QStringLiteral("No se encontró el código de «%1» en la base de datos.").arg(nombre);
    } else if (const costs::EnVigor v = costs::enVigor(n, clave, bd); !v.ok()) {
        texto = QStringLiteral("No se pudieron leer los costos unitarios: %1").arg(v.error);
    } else if (!v.costos) {
        texto = QStringLiteral("No hay costos en vigor: falta el conjunto nacional.");
    } else {
        costs::Costos c{};
        for (int i = 0; i < costs::kAcciones; ++i)
            c[i] = (*v.costos)[i].toDouble();
        enVigor_ = c;
        // The origin's name is read from that level's own list. For a commune that inherits its
        // province's set, the text reads "<commune> no tiene costos comunales; rigen los
        // provinciales de <province>".
        const auto de = [this](Nivel origen) {
            return origen == Nivel::Nacional ? QString()
                                             : QStringLiteral(" de %1").arg(nombreNivel(origen));
        };
        texto = v.origen == n
                    ? QStringLiteral("En vigor: costos %1%2").arg(costs::adjetivo(n), de(n))
                    : QStringLiteral("%1 no tiene costos %2; rigen los %3%4")
                          .arg(nombre, costs::adjetivo(n), costs::adjetivo(v.origen), de(v.origen));
    }
    if (modificados_)
        texto += QStringLiteral(" (los campos muestran costos escritos sin guardar)");
    else
        escribirCostos(enVigor_.value_or(costs::Costos{}));
    lblEnVigor->setText(texto);
    HabilitarGuardar();
}

void frmCostosUnitarios::escribirCostos(const costs::Costos& costos) {
    // Raised around the writes so the textChanged handler neither marks the costs modified nor
    // clears lblAviso.
    cargando_ = true;
    for (int i = 0; i < costs::kAcciones; ++i)
        campos_[i]->setText(fields::textoCampo(costos[i], fields::kCampoMonto));
    cargando_ = false;
}

// What the fields hold, as they show it.
costs::Costos frmCostosUnitarios::leerCampos() const {
    costs::Costos c{};
    for (int i = 0; i < costs::kAcciones; ++i)
        c[i] = fields::leerCampo(campos_[i]->text());
    return c;
}

frmCostosUnitarios::Nivel frmCostosUnitarios::nivel() const {
    // The constructor checks Regional and the group is exclusive, so one button is always checked
    // and checkedId never returns -1 here.
    return static_cast<Nivel>(grupoNivel->checkedId());
}

void frmCostosUnitarios::LimpiarCostos() {
    escribirCostos({});
}

void frmCostosUnitarios::HabilitarGuardar() {
    const costs::Costos c = leerCampos();
    const bool todos = std::all_of(c.begin(), c.end(), [](double v) { return v > 0; });
    // The set in force as the fields show it: storing it unchanged would change nothing.
    bool igual = enVigor_.has_value();
    for (int i = 0; igual && i < costs::kAcciones; ++i)
        igual = fields::leerCampo(fields::textoCampo((*enVigor_)[i], fields::kCampoMonto)) == c[i];
    cmdGuardar->setEnabled(todos && !igual);
}

// The check reports but never refuses the move, so it runs once the focus has left.
void frmCostosUnitarios::costoAbandonado(QLineEdit* campo) {
    // The negated comparison also treats a NaN from leerCampo as a missing cost.
    if (!(fields::leerCampo(campo->text()) > 0))
        plataforma_.mensajes.avisar(platform::kTituloAplicacion,
                                    QStringLiteral("Debe ingresar costo de la acción de "
                                                   "mantenimiento"));
    HabilitarGuardar();
}

void frmCostosUnitarios::cmdGuardar_Click() {
    const Nivel n = nivel();
    const QString nombre = nombreNivel(n);
    const QSqlDatabase bd = Module1::conexion();
    // The key is looked up again at save time from the level and list entry now chosen, not taken
    // from the last display.
    const QString clave = costs::clave(n, nombre, bd);
    if (clave.isEmpty()) {
        plataforma_.mensajes.error(
            platform::kTituloError,
            QStringLiteral("No se encontró el código de «%1» en la base de datos; no se "
                           "guardaron los costos.")
                .arg(nombre));
        return;
    }
    QString error;
    // If a set is already stored under the key, the user must confirm the replacement. If the read
    // fails, leer returns nothing and sets error, so no question is asked.
    if (const auto guardados = costs::leer(clave, bd, &error)) {
        // No: nothing is stored and the typed costs stay.
        if (!plataforma_.mensajes.preguntar(platform::kTituloInformacion,
                                            costs::confirmacionReemplazo(n, *guardados)))
            return;
    }
    // A failed read is checked first, and short-circuiting keeps reemplazar from running after it.
    if (!error.isEmpty() || !costs::reemplazar(clave, leerCampos(), bd, &error)) {
        // Nothing was stored: the typed costs stay so that the user can try again.
        plataforma_.mensajes.error(
            platform::kTituloError,
            QStringLiteral("No se pudieron guardar los costos unitarios: %1").arg(error));
        return;
    }
    // The fields keep the stored values, now the set in force, for the next change.
    modificados_ = false;
    mostrarEnVigor();
    lblAviso->setText(
        n == Nivel::Nacional
            ? QStringLiteral("Costos nacionales guardados")
            : QStringLiteral("Costos %1 de %2 guardados").arg(costs::adjetivo(n), nombre));
    // Emitted only after a successful replace, with the key the set was stored under.
    emit costosGuardados(clave);
}
