#pragma once

#include "BaseTemporal.h"
#include "Controles.h"
#include "Dobles.h"
#include "Teclado.h"

#include "app/gui/Coordinador.h"
#include "costs/gui/frmCostosUnitarios.h"
#include "plan/gui/frmPlanInv.h"
#include "survey/gui/frmDatosTerreno.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The application's three windows on a fresh database, as start-up leaves them: the main
// window shown and active, messages answered in advance. The helpers find controls of the
// main window by object name and drive them with key events.
struct FixturaVentanas {
    BaseTemporal base;
    platform::PlataformaFalsa falsa;
    app::Coordinador ventanas{falsa.plataforma()};

    FixturaVentanas() {
        ventanas.mostrar();
        QApplication::setActiveWindow(principal());
    }
    bool activa() { return QTest::qWaitForWindowActive(principal()); }

    frmDatosTerreno* principal() const { return ventanas.principal(); }
    frmPlanInv* plan() const { return ventanas.plan(); }
    frmCostosUnitarios* costos() const { return ventanas.costos(); }

    template <typename T> T* control(const char* nombre) const {
        return ::control<T>(principal(), nombre);
    }
    QLineEdit* linea(const char* nombre) const { return control<QLineEdit>(nombre); }
    QComboBox* lista(const char* nombre) const { return control<QComboBox>(nombre); }
    QPushButton* boton(const char* nombre) const { return control<QPushButton>(nombre); }
    QLabel* etiqueta(const char* nombre) const { return control<QLabel>(nombre); }

    static QString nombreFoco() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }

    // Enters a field as Tab does (its text is selected), without leaving the current one.
    void entrar(QWidget* campo) {
        control<QPushButton>("obSalir")->setFocus(Qt::OtherFocusReason);
        campo->setFocus(Qt::TabFocusReason);
    }

    // Types into whatever has the focus.
    static void teclear(const QString& teclas) {
        for (const QChar c : teclas)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    static void elegir(QComboBox* c, const QString& texto) { elegirConTeclado(c, texto); }

    int mensajes() const { return int(falsa.mensajes.mostrados.size()); }
};
