#pragma once

#include "costs/CostosUnitarios.h"
#include "platform/Plataforma.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

// Unit-cost editor. Created hidden at start-up; the main window's cascade keeps its lists in step.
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

    // Writes "0,0" into the seven cost fields.
    void LimpiarCostos();
    // "Guardar" can be pressed only when every cost is above 0.
    void HabilitarGuardar();

signals:
    void volver();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    using Nivel = costs::Nivel;
    void fijarNivel(Nivel nivel);
    Nivel nivel() const;
    void regionElegida();
    void provinciaElegida();
    void costoAbandonado(QLineEdit* campo);
    void cmdGuardar_Click();
    QLineEdit* campoCosto(costs::Accion accion) const { return campos_[accion]; }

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
    // Locked from the first opening on: the user cannot change the region here, the main
    // window's cascade still does. The list stays enabled, so its highlight stays readable.
    bool regionBloqueada_ = false;
    // Cost fields in the order of costs::Accion: txtSellJuGri, txtReeParLos, txtRepavHcv,
    // txtSellSup, txtRecap, txtBacheProf, txtRepavAsf.
    std::array<QLineEdit*, costs::kAcciones> campos_{};
};
