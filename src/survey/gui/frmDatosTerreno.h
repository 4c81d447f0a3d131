#pragma once

#include "evaluation/RegistroEncuesta.h"
#include "evaluation/Resultado.h"
#include "platform/Plataforma.h"
#include "scope/AmbitoRecordado.h"

#include <QWidget>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
namespace evaluation {
struct ColumnaEncuesta;
}
namespace fields {
class Campos;
}

// Main window: territorial scope, survey form, evaluation and save. It knows no other window:
// it announces its scope and its selectors through signals, and whoever holds the windows
// connects them before calling iniciar().
class frmDatosTerreno : public QWidget {
    Q_OBJECT

public:
    explicit frmDatosTerreno(platform::Plataforma plataforma, QWidget* parent = nullptr);

    // Start-up: year list, survey defaults, region list and its first region chosen. Call once,
    // after connecting the signals, so that they see the whole cascade.
    void iniciar();
    // Resets the survey form to its defaults (scope, locality and the kept result stay).
    void LimpiarFormulario();
    // Brings the main window back when the window it led to is left.
    void volverAPrincipal();
    // Brings a stored project's survey into the form (scope, every field, pavement) and marks
    // the form as correcting it: the next "Evaluar" and "Guardar" replace that project, keeping
    // its number and its programme tick. False, with a message, when it cannot be read.
    bool corregirProyecto(qint64 idProyecto);
    // Leaves correction mode; the stored project stays as it was.
    void cancelarCorreccion();
    qint64 proyectoEnCorreccion() const { return proyectoEnCorreccion_; }
    // "Nueva inspección": the section's last survey in the form (scope and every field), for a
    // new inspection of the chosen application year dated today; "Guardar" stores it beside
    // the earlier ones. False, with a message, when it cannot be read.
    bool nuevaInspeccion(qint64 idTramo);
    // The application year chosen in "Año postulación".
    int anoPostulacion() const;

    // The source of the indicator table in use, under the results.
    void mostrarOrigenIndicadores(const QString& texto);
    // The case data were replaced (indicator import, restore): a result computed from the old
    // data can no longer be saved.
    void datosReemplazados();

    // Menu bar of the window, for the commands of the application.
    QMenu* menuArchivo() const { return menuArchivo_; }
    QMenu* menuAyuda() const { return menuAyuda_; }

    const QString& codigoComunaSeleccionada() const { return codigoComuna_; }
    // The region, province and commune on display (empty where a level has none).
    scope::Ambito ambitoElegido() const;
    // Chooses a scope as the user would, level by level, each choice running its cascade; stops
    // at the first name its list does not hold, keeping what the lists show from there down.
    void elegirAmbito(const scope::Ambito& ambito);
    // The survey record as the form holds it, with the values its lists derive. The free texts
    // are read in upper case, as leaving their fields writes them.
    RegistroEncuesta leerRegistro() const;
    // Every survey field as the record holds it; the commune is chosen apart (elegirAmbito).
    void cargarRegistro(const RegistroEncuesta& r);
    // The last completed evaluation, which "Guardar" stores.
    const std::optional<evaluation::Resultado>& ultimaEvaluacion() const {
        return ultimaEvaluacion_;
    }

signals:
    // The application year chosen, at start-up, by the user and by the reset.
    void anoCambiado(const QString& ano);
    // The scope chosen, level by level, for a window that shows it; empty when a level has none.
    void regionMostrada(const QString& nombre);
    void provinciaMostrada(const QString& nombre);
    void comunaMostrada(const QString& nombre);
    // Entries and choices of the three scope lists, for a window whose lists follow them.
    void regionesListadas(const QStringList& nombres);
    void provinciasListadas(const QStringList& nombres);
    void comunasListadas(const QStringList& nombres);
    void regionSeleccionada(const QString& nombre);
    void provinciaSeleccionada(const QString& nombre);
    void comunaSeleccionada(const QString& nombre);
    // Selectors leading to the other windows; the form is already reset.
    void abrirCostos();
    void abrirPlan();
    // "Terminar", or the window closed from its title bar.
    void terminar();
    // A stored project was replaced: lists that show projects need refilling.
    void proyectosCambiados();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    // Layout (frmDatosTerreno.cpp).
    void construir();
    void construirMenu();
    void compactar();
    QWidget* construirSelectores();
    QWidget* construirEstado();
    QGroupBox* construirAmbito();
    QWidget* construirComandos();
    QWidget* construirResultados();
    QLabel* etiquetaResultado(const char* nombre, const QString& tooltip);

    // Start-up, navigation and the territorial cascade (frmDatosTerreno.cpp).
    void llenarAnos();
    void irACostosUnitarios();
    void irAPlanInversiones();
    void habilitarPaneles(bool habilitar);
    void regionElegida(int indice);
    void provinciaElegida(int indice);
    void comunaElegida(int indice);
    void sinComunas();
    void anoElegido(int indice);
    void cmdCancelar_Click();
    // The non-modal line under the results ("Proyecto N° 52 guardado").
    void avisar(const QString& texto);

    // Evaluation run (frmDatosTerreno_Evaluar.cpp).
    void cmdProces_Click();
    void mostrarResultado(const evaluation::Resultado& r);
    // An input changed: a result on screen for other inputs no longer applies.
    void entradaCambiada();
    // "Evaluar" is enabled when the survey is complete and has no result on screen; its tooltip
    // names what is missing.
    void actualizarEvaluar();
    // Every control the survey record is read from; the commune calls in from the cascade.
    void vigilarEntradas();
    // Result labels greyed while what they show does not belong to the inputs on screen.
    void mostrarVigencia(bool vigente);

    // Correction of a stored project (frmDatosTerreno_Corregir.cpp); 0 ends the mark.
    void marcarCorreccion(qint64 idProyecto);

    // Save of the evaluated section (frmDatosTerreno_Guardar.cpp).
    void cmdGuardar_Click();

    // Survey form (frmDatosTerreno_Encuesta.cpp).
    void construirEncuesta();
    void construirVia();
    void construirHormigon();
    void construirAsfalto();
    void construirRugosidad();
    void construirTransito();
    void vincularCampos();
    void ordenarTabulacion();
    void cambiarPavimento();
    void fallaElegida();
    void totalFallasCambiado();
    bool comprobarNoCero(QLineEdit* campo, const QString& mensaje);
    bool comprobarNoLosas();
    bool comprobarAnchoLosas();
    // The slab checks let the focus go to "Asfalto": that choice hides the slab fields.
    bool haciaAsfalto() const;
    void losasAbandonadas();

    // The survey columns and their controls (frmDatosTerreno_Columnas.cpp), found by the name
    // each column of evaluation::columnasEncuesta() gives; the commune's has none.
    struct ControlColumna {
        const evaluation::ColumnaEncuesta* columna = nullptr;
        QLineEdit* linea = nullptr;       // texts and numbers
        QComboBox* lista = nullptr;       // a list's entries
        QButtonGroup* opciones = nullptr; // a list's entries as option buttons, in its order
    };
    void enlazarColumnas();
    // The field behaviour of each column's kind: decimal, integer, free text, Enter moves on.
    void vincularColumnas();
    // Fills the controls from the record, but for the column named `salvo`.
    void llenarControles(const RegistroEncuesta& r, const QString& salvo);

    platform::Plataforma plataforma_;
    QMenu* menuArchivo_ = nullptr;
    QMenu* menuAyuda_ = nullptr;
    QLabel* lblOrigenIndicadores = nullptr;

    // Selected commune code; "00000" until the cascade has chosen one.
    QString codigoComuna_;

    // Selector panel.
    QWidget* pbxSelectores = nullptr;
    QButtonGroup* grupoSelectores = nullptr;
    QPushButton* bopInfTerreno = nullptr;
    QPushButton* Option3 = nullptr;
    QPushButton* obProgInv = nullptr;
    QPushButton* Ayuda = nullptr;
    QPushButton* obSalir = nullptr;

    // "Configurar Ámbito Territorial".
    QGroupBox* pbxAmbito = nullptr;
    QComboBox* cbxRegiones = nullptr;
    QComboBox* cbxProvincia = nullptr;
    QComboBox* cbxComuna = nullptr;
    QLineEdit* txtLocalidad = nullptr;
    QComboBox* cbxAno = nullptr;
    QDateEdit* dteFechaInspeccion = nullptr;
    // The year of the inspection being corrected, which the correction keeps; else 0.
    int anoCorreccion_ = 0;

    // Survey panels; their fields are built in construirEncuesta().
    QGroupBox* pbxVia = nullptr;
    QStackedWidget* pilaPavimento = nullptr;
    QGroupBox* pbxAsfalto = nullptr;
    QGroupBox* pbxHormigon = nullptr;
    QGroupBox* pbxRugosidad = nullptr;
    QGroupBox* pbxTransito = nullptr;

    // "Información de la Vía Encuestada".
    QLineEdit* txtNombreVia = nullptr;
    QComboBox* cbxCalzada = nullptr;
    // After a save, the next section keeps the street and the carriageway.
    QCheckBox* chkRepetirCalle = nullptr;
    QLineEdit* txtTrInicio = nullptr;
    QLineEdit* txtTrFin = nullptr;
    QLineEdit* txtLong = nullptr;
    QLineEdit* txtAncho = nullptr;
    QComboBox* cbxNumPist = nullptr;
    QButtonGroup* grupoPavimento = nullptr;
    QPushButton* obHcv = nullptr;
    QPushButton* obAsf = nullptr;
    QComboBox* cbxEstado = nullptr;
    // "Encuesta Pavimento Hormigón".
    QLineEdit* txtGrFis = nullptr;
    QLineEdit* txtRL = nullptr;
    QLineEdit* txtNoLosas = nullptr;
    QLineEdit* txtAnchoLosas = nullptr;
    QLineEdit* txtLargoLosas = nullptr;
    QComboBox* cbxSello = nullptr;
    // "Encuesta Pavimentos Asfalto".
    QComboBox* cbxBaches = nullptr;
    QComboBox* cbxGrietas = nullptr;
    QComboBox* cbxDespr = nullptr;
    QLineEdit* txtPorcTot = nullptr;
    QComboBox* cbxAhuell = nullptr;
    // "Rugosidad".
    QComboBox* cbxRugosidad = nullptr;
    // Traffic counts: off-peak (fp) and peak (pp) hour.
    QLineEdit* txtVLfp = nullptr;
    QLineEdit* txtBTBfp = nullptr;
    QLineEdit* txtC2Efp = nullptr;
    QLineEdit* txtC3Efp = nullptr;
    QLineEdit* txtVLpp = nullptr;
    QLineEdit* txtBTBpp = nullptr;
    QLineEdit* txtC2Epp = nullptr;
    QLineEdit* txtC3Epp = nullptr;
    QComboBox* cbxLC = nullptr;
    // Key filters, formatters and leave checks of the fields; holds the decimal-entry flag.
    fields::Campos* campos_ = nullptr;
    // In the column table's order.
    QList<ControlColumna> controlesColumnas_;

    // Commands.
    QPushButton* cmdProces = nullptr;
    QPushButton* cmdGuardar = nullptr;
    QPushButton* cmdCancelar = nullptr;
    // Kept from one run to the next; a failed run leaves it as it was.
    std::optional<evaluation::Resultado> ultimaEvaluacion_;
    // The inputs of the result on screen while it still applies; "Guardar" stores these, never
    // what the fields hold later. Empty once any input changes, and after a reset or Cancelar.
    std::optional<RegistroEncuesta> registroEvaluado_;
    // Correction of a stored project: its number while its survey is in the form, else 0.
    qint64 proyectoEnCorreccion_ = 0;
    QFrame* pbxCorreccion = nullptr;
    QLabel* lblCorreccion = nullptr;
    QPushButton* cmdCancelarCorreccion = nullptr;
    QLabel* lblAviso = nullptr;

    // Result labels.
    QLabel* lblIGr = nullptr;
    QLabel* lblC1 = nullptr;
    QLabel* lblC2 = nullptr;
    QLabel* lblC3 = nullptr;
    QLabel* lblP = nullptr;
    QLabel* lblTMDA = nullptr;
    QLabel* lblVP = nullptr;
    QLabel* lblCasoTipo = nullptr;
    QLabel* lblPolitica = nullptr;
    QLabel* lblPolSug = nullptr;
    QLabel* lblBNA = nullptr;
    QLabel* lblBC = nullptr;
    QLabel* lblTIR = nullptr;
    QLabel* lblSJGr = nullptr;
    QLabel* lblRPL = nullptr;
    QLabel* lblRePavCap = nullptr;
    QLabel* lblRepavAsf = nullptr;
    QLabel* lblPresup = nullptr;
    // Captions over the quantity labels, relabelled by the pavement switch.
    QLabel* tituloSJGr = nullptr;
    QLabel* tituloRPL = nullptr;
    QLabel* tituloRePavCap = nullptr;
    QLabel* tituloRepavAsf = nullptr;
};
