#pragma once

#include "platform/Plataforma.h"

#include <QWidget>

class QLabel;
class QPushButton;

// Investment-plan window: the commune's projects, the programme and its exports.
// Created hidden by the main window; shown and hidden, never reloaded.
class frmPlanInv : public QWidget {
    Q_OBJECT

public:
    explicit frmPlanInv(platform::Plataforma plataforma, QWidget* parent = nullptr);

    // Scope written by the main window; a new commune refills the lists at once.
    void fijarRegion(const QString& nombre);
    void fijarProvincia(const QString& nombre);
    void fijarComuna(const QString& nombre);
    void fijarAno(const QString& ano);

    // Opened from the main window: "Ficha de Proyectos" and its list.
    void abrir();
    void llenarlvw();
    // Ends the application at once (closing the main window while this one is shown).
    void Cerrar();

signals:
    void volver();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    platform::Plataforma plataforma_;
    QLabel* lblRegion = nullptr;
    QLabel* lblProvincia = nullptr;
    QLabel* lblComuna = nullptr;
    QLabel* lblAnoPostu = nullptr;
    QPushButton* cmdVolver = nullptr;
};
