#pragma once

#include "platform/Salidas.h"

#include <QObject>

#include <functional>
#include <memory>

class QSettings;
class frmCostosUnitarios;
class frmDatosTerreno;
class frmPlanInv;
class ImportarCampana;

namespace app {

// The three windows of the process. All are created, hidden, at start-up and live until the
// process ends; they are shown and hidden, never reloaded, and only one is visible at a time.
// None knows another: the main window's scope, year and selectors reach the plan window and
// the unit-cost editor through the connections made here, and their "Volver" comes back.
class Coordinador : public QObject {
    Q_OBJECT

public:
    explicit Coordinador(platform::Plataforma plataforma, QObject* parent = nullptr);
    ~Coordinador() override;

    frmDatosTerreno* principal() const { return principal_.get(); }
    frmPlanInv* plan() const { return plan_.get(); }
    frmCostosUnitarios* costos() const { return costos_.get(); }
    ImportarCampana* importador() const { return importador_; }

    // Chooses again the scope kept in `preferencias` and keeps every later choice there. Call
    // once, after start-up; `preferencias` must outlive this object.
    void recordarAmbito(QSettings& preferencias);
    // Shows the main window, centred on its screen.
    void mostrar();
    // Ends the application at once, as "Terminar" does.
    void terminar();

    // Menu operations on the case data.
    void importarIndicadores();
    void exportarIndicadores();
    void respaldar();
    void restaurar();
    // Reads the open database whole and says whether it is sound or what is damaged.
    void comprobarBase();
    void abrirCarpetaDatos();

private:
    void conectar();
    void construirMenus();
    // A file written by `escribir` where the user chooses, and the message of how it went.
    void escribirArchivoElegido(const QString& titulo, const QString& sugerido,
                                const QString& filtro,
                                const std::function<bool(const platform::SalidaPermitida& salida,
                                                         QString* error)>& escribir,
                                const QString& hecho);
    // After the case data were replaced: the windows show what the database now holds, for the
    // scope chosen before. Returns a sentence for the user when that scope is not in the
    // database any more (and another was chosen), else nothing.
    QString recargar();

    platform::Plataforma plataforma_;
    std::unique_ptr<frmPlanInv> plan_;
    std::unique_ptr<frmCostosUnitarios> costos_;
    std::unique_ptr<frmDatosTerreno> principal_;
    ImportarCampana* importador_ = nullptr; // owned by the main window
};

} // namespace app
