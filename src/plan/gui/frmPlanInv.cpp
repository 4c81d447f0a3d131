#include "plan/gui/frmPlanInv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmPlanInv::frmPlanInv(platform::Plataforma plataforma, QWidget* parent)
    : QWidget(parent), plataforma_(plataforma) {
    setObjectName(QStringLiteral("frmPlanInv"));
    setWindowTitle(QStringLiteral("Plan de Inversiones"));
    auto* raiz = new QVBoxLayout(this);
    auto* ambito = new QFormLayout;
    auto etiqueta = [this](const char* nombre) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(nombre));
        return l;
    };
    lblRegion = etiqueta("lblRegion");
    lblProvincia = etiqueta("lblProvincia");
    lblComuna = etiqueta("lblComuna");
    lblAnoPostu = etiqueta("lblAnoPostu");
    ambito->addRow(QStringLiteral("Región:"), lblRegion);
    ambito->addRow(QStringLiteral("Provincia:"), lblProvincia);
    ambito->addRow(QStringLiteral("Comuna:"), lblComuna);
    ambito->addRow(QStringLiteral("Postulación:"), lblAnoPostu);
    raiz->addLayout(ambito);
    raiz->addStretch();
    cmdVolver = new QPushButton(QStringLiteral("Volver"), this);
    cmdVolver->setObjectName(QStringLiteral("cmdVolver"));
    raiz->addWidget(cmdVolver, 0, Qt::AlignRight);
    connect(cmdVolver, &QPushButton::clicked, this, [this] {
        hide();
        emit volver();
    });
}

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
}

void frmPlanInv::fijarAno(const QString& ano) {
    lblAnoPostu->setText(ano);
}

void frmPlanInv::abrir() {
    show();
    llenarlvw();
}

void frmPlanInv::llenarlvw() {}

void frmPlanInv::Cerrar() {
    QApplication::exit(0);
}

void frmPlanInv::closeEvent(QCloseEvent* evento) {
    // "Volver" is the way back; the title bar's close ends the application.
    evento->accept();
    Cerrar();
}
