#pragma once

#include "platform/Plataforma.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QPushButton;

// Unit-cost editor. Created hidden by the main window, whose cascade keeps its lists in step.
class frmCostosUnitarios : public QWidget {
    Q_OBJECT

public:
    explicit frmCostosUnitarios(platform::Plataforma plataforma, QWidget* parent = nullptr);

    // Written by the main window's start-up and cascade.
    void rellenarRegiones(const QStringList& nombres);
    void rellenarProvincias(const QStringList& nombres);
    void rellenarComunas(const QStringList& nombres);
    void seleccionarRegion(const QString& nombre);
    void seleccionarProvincia(const QString& nombre);
    void seleccionarComuna(const QString& nombre);

    // Opened from the main window: "Regional" pressed, region list locked, shown.
    void abrir();
    void Cerrar();

signals:
    void volver();

private:
    enum class Nivel { Regional, Provincial, Comunal };
    void fijarNivel(Nivel nivel);
    void regionElegida();
    void provinciaElegida();

    platform::Plataforma plataforma_;
    QButtonGroup* grupoNivel = nullptr;
    QPushButton* obRegion = nullptr;
    QPushButton* obProvincia = nullptr;
    QPushButton* obComuna = nullptr;
    QComboBox* cbxRegiones = nullptr;
    QComboBox* cbxProvincia = nullptr;
    QComboBox* cbxComuna = nullptr;
    QPushButton* cmdGuardar = nullptr;
    QPushButton* cmdTerminar = nullptr;
};
