#include "fields/gui/Campos.h"

#include "fields/ComportamientoCampos.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <QWindow>

namespace fields {

namespace {

EstadoCampo leer(const QLineEdit* campo) {
    EstadoCampo e;
    e.texto = campo->text();
    if (campo->hasSelectedText()) {
        e.cursor = campo->selectionStart();
        e.seleccion = campo->selectionLength();
    } else {
        e.cursor = campo->cursorPosition();
    }
    return e;
}

void escribir(QLineEdit* campo, const EstadoCampo& e) {
    if (campo->text() != e.texto)
        campo->setText(e.texto);
    if (e.seleccion > 0)
        campo->setSelection(e.cursor, e.seleccion);
    else
        campo->setCursorPosition(e.cursor);
}

// Focus gained or lost because another window or a popup came up does not count as entering
// or leaving the field.
bool cambioDeControl(const QFocusEvent* evento) {
    return evento->reason() != Qt::ActiveWindowFocusReason &&
           evento->reason() != Qt::PopupFocusReason;
}

bool esSalto(const QKeyEvent* k) {
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
}

// The widget that a click (or wheel turn) at `punto` would give the focus to, as the toolkit
// decides it: the first enabled widget upwards that accepts focus that way.
QWidget* destinoDelFoco(QWidget* ventana, QPoint punto, Qt::FocusPolicy politica) {
    QWidget* w = ventana->childAt(punto);
    while (w) {
        QWidget* f = w;
        while (f->focusProxy())
            f = f->focusProxy();
        if (w->isEnabled() && (w->focusPolicy() & politica) == politica &&
            (f->focusPolicy() & politica) == politica)
            return f;
        if (w->isWindow())
            break;
        w = w->parentWidget();
    }
    return nullptr;
}

// Moves the focus on as a Tab key would, through the field's own leave check.
void tabular(QWidget* control) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(control, &tab);
}

} // namespace

// Watches the whole application for clicks on the window, apart from the fields' own filter
// (an application filter sees every event, the fields' too).
class Campos::VigiaClics : public QObject {
public:
    explicit VigiaClics(Campos* campos) : QObject(campos), campos_(campos) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::MouseButtonPress && evento->type() != QEvent::Wheel)
            return false;
        if (!objeto->isWindowType() || objeto != campos_->ventana_->windowHandle())
            return false;
        return campos_->clicFueraDelCampo(evento);
    }

private:
    Campos* campos_;
};

Campos::Campos(QWidget* ventana) : QObject(ventana), ventana_(ventana) {
    // Clicks reach the window before the toolkit moves the focus; a refused leave stops them.
    qApp->installEventFilter(new VigiaClics(this));
}

Campos::Campo& Campos::registrar(QWidget* control, Tipo tipo) {
    if (!campos_.contains(control)) {
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this](QObject* o) {
            campos_.remove(o);
            if (entradaConClic_ == o)
                entradaConClic_ = nullptr;
        });
    }
    Campo& c = campos_[control];
    if (tipo != Tipo::Otro || c.tipo == Tipo::Otro)
        c.tipo = tipo;
    return c;
}

void Campos::numerico(QLineEdit* campo, Tipo tipo) {
    registrar(campo, tipo);
    campo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    campo->setText(tipo == Tipo::Decimal ? QStringLiteral("0,0") : QStringLiteral("0"));
    connect(campo, &QLineEdit::textChanged, this, [this, campo, tipo] { formatear(campo, tipo); });
}

void Campos::decimal(QLineEdit* campo) {
    numerico(campo, Tipo::Decimal);
}

void Campos::entero(QLineEdit* campo) {
    numerico(campo, Tipo::Entero);
}

void Campos::textoLibre(QLineEdit* campo) {
    registrar(campo, Tipo::TextoLibre);
}

void Campos::saltarConEnter(QWidget* control) {
    registrar(control, Tipo::Otro);
}

void Campos::alIntentarSalir(QWidget* campo, std::function<bool()> comprobar) {
    registrar(campo, Tipo::Otro).comprobar = std::move(comprobar);
}

void Campos::alSalir(QWidget* campo, std::function<void()> accion) {
    registrar(campo, Tipo::Otro).alSalir = std::move(accion);
}

void Campos::seleccionarTexto(QLineEdit* campo) {
    EstadoCampo e = leer(campo);
    SeleccionarTexto(e);
    escribir(campo, e);
}

void Campos::formatear(QLineEdit* campo, Tipo tipo) {
    // Writing the text is itself a change; the nested run would find it formatted already.
    if (formateando_)
        return;
    // Only the focused field is formatted: texts written while the user is elsewhere (defaults,
    // resets) stay as written.
    if (campo->window()->focusWidget() != campo)
        return;
    const QScopedValueRollback<bool> enCurso(formateando_, true);
    EstadoCampo e = leer(campo);
    if (tipo == Tipo::Decimal)
        FormatearDecimal(e, entradaDecimal_);
    else
        FormatearEntero(e);
    escribir(campo, e);
}

bool Campos::puedeSalir(QWidget* control) {
    const auto it = campos_.constFind(control);
    if (it == campos_.cend() || !it->comprobar || comprobando_)
        return true;
    const std::function<bool()> comprobar = it->comprobar;
    const QScopedValueRollback<bool> enCurso(comprobando_, true);
    mensajeDuranteComprobacion_ = false;
    return comprobar();
}

bool Campos::teclaPulsada(QWidget* control, Campo& campo, QEvent* evento) {
    auto* k = static_cast<QKeyEvent*>(evento);
    if (esSalto(k))
        return !puedeSalir(control);

    // Shortcuts (Ctrl+V, Ctrl+A...) are control codes, whatever text the platform gives them;
    // AltGr arrives as Ctrl+Alt on some systems and types a character.
    const Qt::KeyboardModifiers mods = k->modifiers();
    const bool atajo =
        (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    char16_t tecla = 0;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        tecla = kTeclaEnter;
    else if (atajo)
        return false;
    else if (k->text().size() == 1 && k->text().at(0).isPrint())
        tecla = k->text().at(0).unicode();
    else if (k->text().size() > 1 && campo.tipo != Tipo::Otro && campo.tipo != Tipo::TextoLibre) {
        // Several characters at once (input methods): all digits or nothing.
        for (const QChar c : k->text())
            if (c.isPrint() && !c.isDigit())
                return true;
        return false;
    } else {
        return false; // control keys (Backspace, Delete, arrows, shortcuts) go to the field
    }

    bool saltar = false;
    auto* linea = qobject_cast<QLineEdit*>(control);
    switch (campo.tipo) {
    case Tipo::Decimal: {
        EstadoCampo e = leer(linea);
        const EstadoCampo antes = e;
        saltar = BloquearTeclas(tecla, e, entradaDecimal_);
        if (e != antes)
            escribir(linea, e);
        break;
    }
    case Tipo::Entero:
        saltar = BloquearTeclasEntero(tecla);
        break;
    case Tipo::TextoLibre:
    case Tipo::Otro:
        saltar = SaltarConEnter(tecla);
        break;
    }
    if (saltar) {
        // Enter has done its work as Tab; it goes no further.
        tabular(control);
        return true;
    }
    return tecla == 0;
}

bool Campos::clicFueraDelCampo(QEvent* evento) {
    QPoint punto;
    Qt::FocusPolicy politica = Qt::ClickFocus;
    if (evento->type() == QEvent::MouseButtonPress) {
        punto = static_cast<QMouseEvent*>(evento)->position().toPoint();
    } else {
        punto = static_cast<QWheelEvent*>(evento)->position().toPoint();
        politica = Qt::WheelFocus;
    }
    QWidget* actual = QApplication::focusWidget();
    if (!actual || actual->window() != ventana_ || !campos_.contains(actual))
        return false;
    QWidget* destino = destinoDelFoco(ventana_, punto, politica);
    if (!destino || destino == actual)
        return false;
    if (!puedeSalir(actual))
        return true;
    if (mensajeDuranteComprobacion_) {
        // A message came up in between and took the rest of the click: finish the move only.
        destino->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return false;
}

bool Campos::eventFilter(QObject* objeto, QEvent* evento) {
    switch (evento->type()) {
    case QEvent::KeyPress:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }

    const auto it = campos_.find(objeto);
    if (it == campos_.end())
        return false;
    auto* control = static_cast<QWidget*>(objeto);
    auto* linea = qobject_cast<QLineEdit*>(control);
    const Tipo tipo = it->tipo;

    if (evento->type() == QEvent::MouseButtonRelease) {
        // The press of the click that entered the field has put the caret under the mouse;
        // the whole text is selected again once that click is over.
        if (entradaConClic_ == objeto) {
            entradaConClic_ = nullptr;
            seleccionarTexto(linea);
        }
        return false;
    }
    if (evento->type() == QEvent::KeyPress) {
        if (entradaConClic_ == objeto)
            entradaConClic_ = nullptr;
        return teclaPulsada(control, *it, evento);
    }

    auto* foco = static_cast<QFocusEvent*>(evento);
    if (!cambioDeControl(foco)) {
        if (comprobando_ && evento->type() == QEvent::FocusOut)
            mensajeDuranteComprobacion_ = true;
        return false;
    }
    if (evento->type() == QEvent::FocusIn) {
        if (tipo == Tipo::Decimal || tipo == Tipo::Entero) {
            seleccionarTexto(linea);
            // Only a press still held is followed by its release here.
            const bool porClic = foco->reason() == Qt::MouseFocusReason &&
                                 QGuiApplication::mouseButtons() != Qt::NoButton;
            entradaConClic_ = porClic ? objeto : nullptr;
        }
        return false;
    }
    if (entradaConClic_ == objeto)
        entradaConClic_ = nullptr;
    if (tipo == Tipo::Decimal)
        entradaDecimal_ = false;
    // Focus that goes nowhere (cleared, or the window being torn down) left for no control:
    // the window's handling, which reads other fields, has nothing to act on.
    if (!QApplication::focusWidget())
        return false;
    if (tipo == Tipo::TextoLibre)
        linea->setText(linea->text().toUpper());
    if (const std::function<void()> accion = it->alSalir)
        accion();
    return false;
}

} // namespace fields
