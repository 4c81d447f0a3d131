#include "costs/gui/frmCostosUnitarios.h"

#include "scope/Territorio.h"
#include "scope/gui/Listas.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

frmCostosUnitarios::frmCostosUnitarios(platform::Plataforma plataforma, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      plataforma_(plataforma) {
    setObjectName(QStringLiteral("frmCostosUnitarios"));
    setWindowTitle(QStringLiteral("Costos Unitarios"));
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
    cbxProvincia = lista("cbxProvincia", 1);
    cbxComuna = lista("cbxComuna", 2);
    obRegion->setAccessibleDescription(obRegion->toolTip());
    raiz->addWidget(marco);
    raiz->addStretch();

    auto* comandos = new QHBoxLayout;
    cmdGuardar = new QPushButton(QStringLiteral("Guardar"), this);
    cmdGuardar->setObjectName(QStringLiteral("cmdGuardar"));
    cmdGuardar->setToolTip(QStringLiteral("Guardar valores"));
    cmdGuardar->setEnabled(false);
    cmdTerminar = new QPushButton(QStringLiteral("Volver"), this);
    cmdTerminar->setObjectName(QStringLiteral("cmdTerminar"));
    comandos->addStretch();
    comandos->addWidget(cmdGuardar);
    comandos->addWidget(cmdTerminar);
    raiz->addLayout(comandos);

    fijarNivel(Nivel::Regional);
    connect(grupoNivel, &QButtonGroup::idClicked, this,
            [this](int id) { fijarNivel(static_cast<Nivel>(id)); });
    connect(cbxRegiones, &QComboBox::activated, this, [this] { regionElegida(); });
    connect(cbxProvincia, &QComboBox::activated, this, [this] { provinciaElegida(); });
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
    cbxRegiones->setEnabled(false);
    show();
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
    const QString codigo = scope::codigoProvincia(cbxProvincia->currentText());
    rellenarComunas(scope::comunas(codigo));
    if (cbxComuna->count() > 0)
        cbxComuna->setCurrentIndex(0);
}
