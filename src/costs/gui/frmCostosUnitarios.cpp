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
    cbxRegiones = lista("cbxRegiones", 0);
    cbxRegiones->installEventFilter(this);
    cbxProvincia = lista("cbxProvincia", 1);
    cbxComuna = lista("cbxComuna", 2);
    for (QPushButton* b : {obRegion, obProvincia, obComuna})
        b->setAccessibleDescription(b->toolTip());
    for (auto [c, n] : {std::pair{cbxRegiones, "Región"}, std::pair{cbxProvincia, "Provincia"},
                        std::pair{cbxComuna, "Comuna"}})
        c->setAccessibleName(QString::fromUtf8(n));
    raiz->addWidget(marco);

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
                comportamiento->decimal(campo);
                comportamiento->alSalir(campo, [this, campo] { costoAbandonado(campo); });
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
    cmdGuardar = new QPushButton(QStringLiteral("Guardar"), this);
    cmdGuardar->setObjectName(QStringLiteral("cmdGuardar"));
    cmdGuardar->setToolTip(QStringLiteral("Guardar valores"));
    cmdGuardar->setAccessibleDescription(cmdGuardar->toolTip());
    cmdGuardar->setEnabled(false);
    cmdTerminar = new QPushButton(QStringLiteral("Volver"), this);
    cmdTerminar->setObjectName(QStringLiteral("cmdTerminar"));
    comandos->addStretch();
    comandos->addWidget(cmdGuardar);
    comandos->addWidget(cmdTerminar);
    raiz->addLayout(comandos);
    platform::enterPulsaBotones(this);

    fijarNivel(Nivel::Regional);
    connect(grupoNivel, &QButtonGroup::idClicked, this,
            [this](int id) { fijarNivel(static_cast<Nivel>(id)); });
    connect(cbxRegiones, &QComboBox::activated, this, [this] { regionElegida(); });
    connect(cbxProvincia, &QComboBox::activated, this, [this] { provinciaElegida(); });
    connect(cmdGuardar, &QPushButton::clicked, this, &frmCostosUnitarios::cmdGuardar_Click);
    connect(cmdTerminar, &QPushButton::clicked, this, [this] {
        fijarNivel(Nivel::Regional);
        cmdGuardar->setEnabled(false);
        hide();
        emit volver();
    });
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
}

void frmCostosUnitarios::abrir() {
    fijarNivel(Nivel::Regional);
    regionBloqueada_ = true;
    show();
}

bool frmCostosUnitarios::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != cbxRegiones || !regionBloqueada_)
        return QWidget::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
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
    QApplication::exit(0);
}

void frmCostosUnitarios::fijarNivel(Nivel nivel) {
    grupoNivel->button(int(nivel))->setChecked(true);
    const QList<QComboBox*> listas{cbxRegiones, cbxProvincia, cbxComuna};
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
}

void frmCostosUnitarios::provinciaElegida() {
    fijarNivel(Nivel::Provincial);
    const QSqlDatabase bd = Module1::conexion();
    rellenarComunas(scope::comunas(scope::codigoProvincia(cbxProvincia->currentText(), bd), bd));
    if (cbxComuna->count() > 0)
        cbxComuna->setCurrentIndex(0);
}

frmCostosUnitarios::Nivel frmCostosUnitarios::nivel() const {
    return static_cast<Nivel>(grupoNivel->checkedId());
}

void frmCostosUnitarios::LimpiarCostos() {
    for (QLineEdit* campo : campos_)
        campo->setText(QStringLiteral("0,0"));
}

void frmCostosUnitarios::HabilitarGuardar() {
    bool todos = true;
    for (QLineEdit* campo : campos_)
        todos = todos && fields::leerCampo(campo->text()) > 0;
    cmdGuardar->setEnabled(todos);
}

// The check reports but never refuses the move, so it runs once the focus has left.
void frmCostosUnitarios::costoAbandonado(QLineEdit* campo) {
    if (!(fields::leerCampo(campo->text()) > 0))
        plataforma_.mensajes.avisar(platform::kTituloAplicacion,
                                    QStringLiteral("Debe ingresar costo de la acción de "
                                                   "mantenimiento"));
    HabilitarGuardar();
}

void frmCostosUnitarios::cmdGuardar_Click() {
    const Nivel n = nivel();
    const QComboBox* lista = n == Nivel::Regional     ? cbxRegiones
                             : n == Nivel::Provincial ? cbxProvincia
                                                      : cbxComuna;
    const QSqlDatabase bd = Module1::conexion();
    const QString clave = costs::clave(n, lista->currentText(), bd);
    if (clave.isEmpty()) {
        plataforma_.mensajes.error(
            platform::kTituloError,
            QStringLiteral("No se encontró el código de «%1» en la base de datos; no se "
                           "guardaron los costos.")
                .arg(lista->currentText()));
        return;
    }
    QString error;
    if (const auto guardados = costs::leer(clave, bd, &error)) {
        if (!plataforma_.mensajes.preguntar(platform::kTituloInformacion,
                                            costs::confirmacionReemplazo(n, *guardados))) {
            LimpiarCostos();
            cmdGuardar->setEnabled(false);
            return;
        }
    }
    costs::Costos costos{};
    for (int i = 0; i < costs::kAcciones; ++i)
        costos[i] = fields::leerCampo(campos_[i]->text());
    if (!error.isEmpty() || !costs::reemplazar(clave, costos, bd, &error)) {
        // Nothing was stored: the typed costs stay so that the user can try again.
        plataforma_.mensajes.error(
            platform::kTituloError,
            QStringLiteral("No se pudieron guardar los costos unitarios: %1").arg(error));
        return;
    }
    LimpiarCostos();
    cmdGuardar->setEnabled(false);
}
