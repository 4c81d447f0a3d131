#pragma once

#include "costs/CostosUnitarios.h"
#include "platform/Plataforma.h"

#include <QWidget>

#include <array>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Unit-cost editor. Created hidden at start-up; the main window's cascade keeps its lists in step.
// It shows the set in force for the chosen scope and where it comes from; its fields hold those
// values, so that changing one cost means typing one.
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

    // Opened from the main window: "Regional" pressed, region list locked, the set in force
    // shown, the window shown.
    void abrir();
    void Cerrar();

    // Writes "0,00" into the seven cost fields.
    void LimpiarCostos();
    // "Guardar" can be pressed when every cost is above 0 and they differ from the set in force.
    void HabilitarGuardar();

signals:
    void volver();
    // A set was stored under `clave`.
    void costosGuardados(const QString& clave);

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
    void cmdTerminar_Click();
    // The name the pressed level's list shows; empty for the nation.
    QString nombreNivel(Nivel n) const;
    // Reads the set in force for the chosen scope, tells where it comes from and, unless the
    // user has typed costs not yet stored, puts its values in the fields.
    void mostrarEnVigor();
    void escribirCostos(const costs::Costos& costos);
    costs::Costos leerCampos() const;
    QLineEdit* campoCosto(costs::Accion accion) const { return campos_[accion]; }

    platform::Plataforma plataforma_;
    QButtonGroup* grupoNivel = nullptr;
    QPushButton* obRegion = nullptr;
    QPushButton* obProvincia = nullptr;
    QPushButton* obComuna = nullptr;
    QPushButton* obNacional = nullptr;
    QComboBox* cbxRegiones = nullptr;
    QComboBox* cbxProvincia = nullptr;
    QComboBox* cbxComuna = nullptr;
    QPushButton* cmdGuardar = nullptr;
    QPushButton* cmdTerminar = nullptr;
    // Where the costs in force come from; the confirmation of a save.
    QLabel* lblEnVigor = nullptr;
    QLabel* lblAviso = nullptr;
    // The set in force for the chosen scope, if there is one.
    std::optional<costs::Costos> enVigor_;
    // Costs typed that differ from what the fields were given and are not stored yet.
    bool modificados_ = false;
    bool cargando_ = false;
    // Locked from the first opening on: the user cannot change the region here, the main
    // window's cascade still does. The list stays enabled, so its highlight stays readable.
    bool regionBloqueada_ = false;
    // Cost fields in the order of costs::Accion: txtSellJuGri, txtReeParLos, txtRepavHcv,
    // txtSellSup, txtRecap, txtBacheProf, txtRepavAsf.
    std::array<QLineEdit*, costs::kAcciones> campos_{};
};
