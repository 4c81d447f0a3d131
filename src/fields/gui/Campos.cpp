#include "fields/gui/Campos.h"

#include "fields/ComportamientoCampos.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>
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
            if (campoAvisado_ == o)
                campoAvisado_ = nullptr;
            if (entradaConClic_ == o)
                entradaConClic_ = nullptr;
        });
    }
    Campo& c = campos_[control];
    if (tipo != Tipo::Otro || c.tipo == Tipo::Otro)
        c.tipo = tipo;
    return c;
}

const TipoNumerico& Campos::tipoNumerico(Tipo tipo) {
    switch (tipo) {
    case Tipo::Entero:
        return kCampoEntero;
    case Tipo::Monto:
        return kCampoMonto;
    default:
        return kCampoMedida;
    }
}

void Campos::numerico(QLineEdit* campo, Tipo tipo) {
    registrar(campo, tipo);
    campo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    campo->setText(textoCampo(0, tipoNumerico(tipo)));
    connect(campo, &QLineEdit::textChanged, this, [this, campo, tipo] { formatear(campo, tipo); });
}

void Campos::decimal(QLineEdit* campo) {
    numerico(campo, Tipo::Decimal);
}

void Campos::entero(QLineEdit* campo) {
    numerico(campo, Tipo::Entero);
}

void Campos::monto(QLineEdit* campo) {
    numerico(campo, Tipo::Monto);
}

QString Campos::aviso() const {
    return lineaAviso_ && !lineaAviso_->isHidden() ? lineaAviso_->text() : QString();
}

void Campos::avisar(QLineEdit* campo, const QString& motivo, bool alSalir) {
    if (!lineaAviso_) {
        lineaAviso_ = new QLabel(ventana_);
        lineaAviso_->setObjectName(QStringLiteral("lblAvisoCampo"));
        lineaAviso_->setFrameShape(QFrame::Box);
        lineaAviso_->setAutoFillBackground(true);
        lineaAviso_->setBackgroundRole(QPalette::ToolTipBase);
        lineaAviso_->setForegroundRole(QPalette::ToolTipText);
        lineaAviso_->setMargin(2);
        plazoAviso_ = new QTimer(this);
        plazoAviso_->setSingleShot(true);
        connect(plazoAviso_, &QTimer::timeout, this, &Campos::ocultarAviso);
    }
    lineaAviso_->setText(motivo);
    lineaAviso_->adjustSize();
    // Under the field, or over it where the window ends; never past the window's right edge.
    const QSize t = lineaAviso_->size();
    const QPoint arriba = campo->mapTo(ventana_, QPoint(0, 0));
    int y = arriba.y() + campo->height() + 1;
    if (y + t.height() > ventana_->height())
        y = std::max(0, arriba.y() - t.height() - 1);
    const int x = std::max(0, std::min(arriba.x(), ventana_->width() - t.width()));
    lineaAviso_->move(x, y);
    lineaAviso_->show();
    lineaAviso_->raise();
    campoAvisado_ = campo;
    avisoAlSalir_ = alSalir;
    if (alSalir)
        plazoAviso_->start(6000);
    else
        plazoAviso_->stop();
}

void Campos::ocultarAviso() {
    if (lineaAviso_)
        lineaAviso_->hide();
    if (plazoAviso_)
        plazoAviso_->stop();
    campoAvisado_ = nullptr;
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
    Campo& c = campos_[campo];
    EstadoCampo e = leer(campo);
    QString motivo;
    const bool tomado = FormatearNumero(e, c.anterior, tipoNumerico(tipo), &motivo);
    escribir(campo, e);
    c.anterior = e;
    c.tecleo = {};
    if (!tomado)
        avisar(campo, motivo, false);
}

bool Campos::puedeSalir(QWidget* control) {
    const auto it = campos_.constFind(control);
    // A field out of sight (the other pavement's) holds nothing the user is working on.
    if (it == campos_.cend() || !it->comprobar || comprobando_ || !control->isVisible())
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
    else if (atajo) {
        // Paste, cut, undo: formatted against the text and selection as they stand now.
        if (esNumerico(campo.tipo))
            campo.anterior = leer(qobject_cast<QLineEdit*>(control));
        return false;
    } else if (k->text().size() == 1 && k->text().at(0).isPrint())
        tecla = k->text().at(0).unicode();
    else if (k->text().size() > 1 && esNumerico(campo.tipo))
        // Several characters at once (input methods), each as if typed.
        return teclaNumerica(qobject_cast<QLineEdit*>(control), campo, k->text());
    else {
        // Control keys (Backspace, Delete, arrows, shortcuts) go to the field; what they change
        // is formatted against the text as it stands now.
        if (esNumerico(campo.tipo))
            campo.anterior = leer(qobject_cast<QLineEdit*>(control));
        return false;
    }

    bool saltar = false;
    auto* linea = qobject_cast<QLineEdit*>(control);
    switch (campo.tipo) {
    case Tipo::Decimal:
    case Tipo::Entero:
    case Tipo::Monto:
        if (tecla == kTeclaEnter)
            saltar = true;
        else
            return teclaNumerica(linea, campo, QString(QChar(tecla)));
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

// Printable characters never reach a numeric field: each goes through the key handling, which
// writes the result itself. The key is always taken.
bool Campos::teclaNumerica(QLineEdit* linea, Campo& campo, const QString& texto) {
    EstadoCampo e = leer(linea);
    for (const QChar c : texto) {
        char16_t tecla = c.unicode();
        QString motivo;
        TeclaNumero(tecla, e, tipoNumerico(campo.tipo), campo.tecleo, entradaDecimal_, &motivo);
        if (!motivo.isEmpty()) {
            avisar(linea, motivo, false);
            return true;
        }
    }
    {
        const QScopedValueRollback<bool> enCurso(formateando_, true);
        escribir(linea, e);
    }
    campo.anterior = e;
    return true;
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
    destinoSalida_ = destino;
    const bool puede = puedeSalir(actual);
    destinoSalida_ = nullptr;
    if (!puede)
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
        if (esNumerico(tipo)) {
            seleccionarTexto(linea);
            it->anterior = leer(linea);
            it->tecleo = {};
            // Only a press still held is followed by its release here.
            const bool porClic = foco->reason() == Qt::MouseFocusReason &&
                                 QGuiApplication::mouseButtons() != Qt::NoButton;
            entradaConClic_ = porClic ? objeto : nullptr;
        }
        return false;
    }
    if (entradaConClic_ == objeto)
        entradaConClic_ = nullptr;
    if (tipo == Tipo::Decimal || tipo == Tipo::Monto)
        entradaDecimal_ = false;
    if (campoAvisado_ == objeto && !avisoAlSalir_)
        ocultarAviso();
    const bool grupoCorto = it->tecleo.grupoAbierto();
    it->tecleo = {};
    // Focus that goes nowhere (cleared, or the window being torn down) left for no control:
    // the window's handling, which reads other fields, has nothing to act on.
    if (!QApplication::focusWidget())
        return false;
    if (grupoCorto)
        // "1.5" typed reads as 15: not refused, since the text shows it, but told.
        avisar(linea,
               motivoCampo(FallaNumero::Miles, tipoNumerico(tipo).regla) +
                   QStringLiteral(": se leyó %1").arg(linea->text()),
               true);
    if (tipo == Tipo::TextoLibre)
        linea->setText(linea->text().toUpper());
    if (const std::function<void()> accion = it->alSalir)
        accion();
    return false;
}

} // namespace fields
