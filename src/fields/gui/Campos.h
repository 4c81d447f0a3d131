#pragma once

#include "fields/ComportamientoCampos.h"

#include <QHash>
#include <QObject>

#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

namespace fields {

// Gives the entry fields of one window their behaviour: a key filter that sees each typed
// character before it is inserted, a formatter on every change (typed or pasted), select on
// entry, Enter as Tab, and leave checks that can keep the focus in the field. One per window:
// it owns the window's decimal-entry flag, shared by all its decimal fields. A key or a paste
// a numeric field refuses leaves the text as it was and shows why on a line under the field
// ("Este campo admite un decimal"), which stays until the field is left.
//
//     auto* campos = new fields::Campos(this);
//     campos->decimal(txtLong);
//     campos->alIntentarSalir(txtLong, [this] { return leerCampo(txtLong->text()) != 0; });
//     campos->alSalir(txtLong, [this] { ... });
class Campos : public QObject {
    Q_OBJECT

public:
    // `ventana` is the top-level window whose fields this object serves; it becomes the parent.
    explicit Campos(QWidget* ventana);

    // Measure field (metres): right-aligned, starts at "0,0", one decimal; the point key writes
    // the comma, as on a numeric keypad.
    void decimal(QLineEdit* campo);
    // Integer field (counts): right-aligned, starts at "0", grouped by thousands; a typed point
    // is the thousands separator.
    void entero(QLineEdit* campo);
    // Amount field (UF): right-aligned, starts at "0,00", two decimals; a typed point is the
    // thousands separator, so 150.000 is a hundred and fifty thousand.
    void monto(QLineEdit* campo);
    // Free-text field: typed as it comes, upper case on leaving.
    void textoLibre(QLineEdit* campo);
    // Any other control (pick lists, option buttons): Enter moves on. The fields above move on
    // with Enter already.
    void saltarConEnter(QWidget* control);

    // Runs `comprobar` when the focus is about to leave `campo` for another control of the window
    // (Tab, Shift+Tab, Enter, a click or a wheel turn on another control); false keeps the focus
    // in the field, which then counts as not left.
    void alIntentarSalir(QWidget* campo, std::function<bool()> comprobar);
    // Runs `accion` after the focus has left `campo` (once the decimal-entry flag is cleared).
    void alSalir(QWidget* campo, std::function<void()> accion);

    // True after the comma or the point was pressed in a decimal field, until one of the
    // window's decimal fields is left.
    bool entradaDecimal() const { return entradaDecimal_; }

    // Selects the whole text (also used after a refused leave).
    static void seleccionarTexto(QLineEdit* campo);

    // The control the focus is about to go to, while a check given to alIntentarSalir runs and
    // the move is a click or a wheel turn; null for Tab, Shift+Tab and Enter.
    QWidget* destinoSalida() const { return destinoSalida_; }
    // The line shown under a field about a refused key or paste, or a thousands group left
    // short; empty when none is shown.
    QString aviso() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    class VigiaClics;
    enum class Tipo { Decimal, Entero, Monto, TextoLibre, Otro };
    struct Campo {
        Tipo tipo = Tipo::Otro;
        std::function<bool()> comprobar;
        std::function<void()> alSalir;
        // The text as the field last showed it in its pattern, before the change now formatted.
        EstadoCampo anterior;
        Tecleo tecleo;
    };
    static bool esNumerico(Tipo tipo) {
        return tipo == Tipo::Decimal || tipo == Tipo::Entero || tipo == Tipo::Monto;
    }
    static const TipoNumerico& tipoNumerico(Tipo tipo);

    Campo& registrar(QWidget* control, Tipo tipo);
    void numerico(QLineEdit* campo, Tipo tipo);
    void formatear(QLineEdit* campo, Tipo tipo);
    void avisar(QLineEdit* campo, const QString& motivo, bool alSalir);
    void ocultarAviso();
    bool teclaNumerica(QLineEdit* linea, Campo& campo, const QString& texto);
    bool teclaPulsada(QWidget* control, Campo& campo, QEvent* evento);
    bool puedeSalir(QWidget* control);
    bool clicFueraDelCampo(QEvent* evento);

    QWidget* ventana_;
    QHash<QObject*, Campo> campos_;
    bool entradaDecimal_ = false;
    bool formateando_ = false;
    bool comprobando_ = false;
    bool mensajeDuranteComprobacion_ = false;
    QWidget* destinoSalida_ = nullptr;
    // The line under a field: for a refusal, until the field is left; for a field left with a
    // thousands group short, for a few seconds.
    QLabel* lineaAviso_ = nullptr;
    QLineEdit* campoAvisado_ = nullptr;
    bool avisoAlSalir_ = false;
    QTimer* plazoAviso_ = nullptr;
    // The numeric field just entered by a mouse press, until that click is released.
    QObject* entradaConClic_ = nullptr;
};

} // namespace fields
