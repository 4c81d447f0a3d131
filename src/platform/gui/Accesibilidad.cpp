/*
 * Makes a value label read to assistive technology as its caption and value together. Marking a
 * label stores its caption, as text or as another label, in a dynamic property, then calls
 * preparar. That call installs a process-wide factory once, clears the label's fixed name and
 * drops any cached plain interface. From then on, each query reaches ValorAccesible, which builds
 * the name from the current caption and text.
 */
#include "platform/gui/Accesibilidad.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPushButton>

namespace platform {

namespace {

const char* const kTitulo = "telpaTitulo";
const char* const kEtiquetaTitulo = "telpaEtiquetaTitulo";

// Cleans a caption for speech. For example, "&Total:\n" becomes "Total: " after the newline turns
// into a space and the ampersand goes, then the trailing space and colon are chopped, leaving
// "Total".
QString sinAdornos(QString t) {
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.remove(QLatin1Char('&'));
    while (t.endsWith(QLatin1Char(':')) || t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t.simplified();
}

class ValorAccesible final : public QAccessibleWidget {
public:
    explicit ValorAccesible(QLabel* l) : QAccessibleWidget(l, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const auto* l = static_cast<const QLabel*>(widget());
        if (t == QAccessible::Name) {
            QString titulo = l->property(kTitulo).toString();
            // A caption label, when set, wins over the stored text and is read again at each
            // query.
            if (const auto* e =
                    qobject_cast<const QLabel*>(l->property(kEtiquetaTitulo).value<QObject*>()))
                titulo = e->text();
            titulo = sinAdornos(titulo);
            const QString valor = l->text().simplified();
            if (valor.isEmpty())
                return titulo;
            // "Total" with "42" gives "Total: 42"; an empty caption leaves the value alone.
            return titulo.isEmpty() ? valor : titulo + QStringLiteral(": ") + valor;
        }
        if (t == QAccessible::Description)
            return l->accessibleDescription().isEmpty() ? l->toolTip() : l->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* fabrica(const QString&, QObject* objeto) {
    auto* l = qobject_cast<QLabel*>(objeto);
    // Labels without either property get the default interface.
    if (l && (l->property(kTitulo).isValid() || l->property(kEtiquetaTitulo).isValid()))
        return new ValorAccesible(l);
    return nullptr;
}

void preparar(QLabel* valor) {
    // The static initializer runs the install once per process, however many labels are prepared.
    static const bool instalada = (QAccessible::installFactory(fabrica), true);
    Q_UNUSED(instalada);
    // With no fixed name QLabel announces every change of its text as a change of name.
    valor->setAccessibleName(QString());
    // An interface made before the label was marked would keep the plain label's name.
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(valor);
    // Removing the cached interface makes the next query go through fabrica.
    if (i && !dynamic_cast<ValorAccesible*>(i)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(i));
        QAccessible::queryAccessibleInterface(valor);
    }
}

} // namespace

void anunciarValor(QLabel* valor, QLabel* titulo) {
    valor->setProperty(kEtiquetaTitulo, QVariant::fromValue<QObject*>(titulo));
    preparar(valor);
}

void anunciarValor(QLabel* valor, const QString& titulo) {
    valor->setProperty(kTitulo, titulo);
    preparar(valor);
}

void enterPulsaBotones(QWidget* ventana) {
    // Only buttons that exist at the time of the call are changed.
    for (QPushButton* b : ventana->findChildren<QPushButton*>())
        b->setAutoDefault(true);
}

} // namespace platform
