#pragma once

#include <QHash>
#include <QObject>

#include <functional>

class QLineEdit;
class QWidget;

namespace fields {

// Gives the entry fields of one window their behaviour: a key filter that sees each typed
// character before it is inserted, a formatter on every change (typed or pasted), select on
// entry, Enter as Tab, and leave checks that can keep the focus in the field. One per window:
// it owns the window's decimal-entry flag, shared by all its decimal fields.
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

    // Decimal field: right-aligned, starts at "0,0", digits only, exactly one decimal digit.
    void decimal(QLineEdit* campo);
    // Integer field: right-aligned, starts at "0", digits only, grouped by thousands.
    void entero(QLineEdit* campo);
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

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    class VigiaClics;
    enum class Tipo { Decimal, Entero, TextoLibre, Otro };
    struct Campo {
        Tipo tipo = Tipo::Otro;
        std::function<bool()> comprobar;
        std::function<void()> alSalir;
    };

    Campo& registrar(QWidget* control, Tipo tipo);
    void numerico(QLineEdit* campo, Tipo tipo);
    void formatear(QLineEdit* campo, Tipo tipo);
    bool teclaPulsada(QWidget* control, Campo& campo, QEvent* evento);
    bool puedeSalir(QWidget* control);
    bool clicFueraDelCampo(QEvent* evento);

    QWidget* ventana_;
    QHash<QObject*, Campo> campos_;
    bool entradaDecimal_ = false;
    bool formateando_ = false;
    bool comprobando_ = false;
    bool mensajeDuranteComprobacion_ = false;
    // The numeric field just entered by a mouse press, until that click is released.
    QObject* entradaConClic_ = nullptr;
};

} // namespace fields
