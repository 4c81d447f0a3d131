#pragma once

#include "BaseTemporal.h"
#include "Dobles.h"
#include "Teclado.h"

#include "survey/gui/frmDatosTerreno.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// The real main window on a fresh database, shown and active, with messages answered in
// advance; controls are found by object name and driven with key events.
struct FixturaEncuesta {
    BaseTemporal base;
    platform::PlataformaFalsa falsa;
    std::unique_ptr<frmDatosTerreno> ventana;

    FixturaEncuesta() : ventana(std::make_unique<frmDatosTerreno>(falsa.plataforma())) {
        ventana->show();
        QApplication::setActiveWindow(ventana.get());
    }
    bool activa() { return QTest::qWaitForWindowActive(ventana.get()); }

    template <typename T> T* control(const char* nombre) const {
        T* c = ventana->findChild<T*>(QLatin1String(nombre));
        if (!c)
            qFatal("falta %s", nombre);
        return c;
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
