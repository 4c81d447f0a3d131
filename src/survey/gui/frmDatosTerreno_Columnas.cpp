#include "survey/gui/frmDatosTerreno.h"

#include "evaluation/ColumnasEncuesta.h"
#include "fields/TextoNumero.h"
#include "fields/gui/Campos.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

// The survey record and the form's controls, both ways, drawn from the column table: each column
// names its control and its kind says how the control shows it. Nothing here names a column.

namespace {

using evaluation::ColumnaEncuesta;
using evaluation::TipoColumna;
using evaluation::ValorCampo;

ValorCampo entrada(const QString& texto) {
    return {texto, fields::leerNumero(texto)};
}

} // namespace

void frmDatosTerreno::enlazarColumnas() {
    for (const ColumnaEncuesta& c : evaluation::columnasEncuesta()) {
        ControlColumna control{&c};
        // The commune is the one chosen in the territorial scope.
        if (c.tipo != TipoColumna::Comuna) {
            QObject* o = c.control.isEmpty() ? nullptr : findChild<QObject*>(c.control);
            if (c.tipo == TipoColumna::Lista) {
                control.lista = qobject_cast<QComboBox*>(o);
                control.opciones = qobject_cast<QButtonGroup*>(o);
            } else {
                control.linea = qobject_cast<QLineEdit*>(o);
            }
            // A column without its control would silently keep its default: refuse to start.
            if (!control.linea && !control.lista && !control.opciones)
                qFatal("El formulario no tiene el control «%s» de la columna «%s», o no es de su "
                       "tipo.",
                       qUtf8Printable(c.control), qUtf8Printable(c.nombre));
        }
        controlesColumnas_.append(control);
    }
}

void frmDatosTerreno::vincularColumnas() {
    for (const ControlColumna& c : controlesColumnas_) {
        if (c.linea) {
            switch (c.columna->tipo) {
            case TipoColumna::Decimal:
                campos_->decimal(c.linea);
                break;
            case TipoColumna::Entero:
                campos_->entero(c.linea);
                break;
            default:
                campos_->textoLibre(c.linea);
                break;
            }
        } else if (c.lista) {
            campos_->saltarConEnter(c.lista);
        } else if (c.opciones) {
            for (QAbstractButton* b : c.opciones->buttons())
                campos_->saltarConEnter(b);
        }
    }
}

void frmDatosTerreno::vigilarEntradas() {
    for (const ControlColumna& c : controlesColumnas_) {
        if (c.linea)
            connect(c.linea, &QLineEdit::textChanged, this, &frmDatosTerreno::entradaCambiada);
        else if (c.lista)
            connect(c.lista, &QComboBox::currentIndexChanged, this,
                    &frmDatosTerreno::entradaCambiada);
        else if (c.opciones)
            connect(c.opciones, &QButtonGroup::buttonToggled, this,
                    &frmDatosTerreno::entradaCambiada);
    }
}

RegistroEncuesta frmDatosTerreno::leerRegistro() const {
    RegistroEncuesta r;
    for (const ControlColumna& c : controlesColumnas_) {
        ValorCampo v;
        if (c.linea) {
            const QString texto = c.linea->text();
            // The free texts as leaving their fields writes them.
            v = c.columna->tipo == TipoColumna::Texto ? ValorCampo{texto.toUpper()}
                                                      : ValorCampo{texto, fields::leerCampo(texto)};
        } else if (c.lista) {
            v = entrada(c.lista->currentText());
        } else if (c.opciones) {
            // The buttons stand for the list's entries in its order.
            const qsizetype i = c.opciones->buttons().indexOf(c.opciones->checkedButton());
            v = entrada(i >= 0 && i < c.columna->lista->size() ? c.columna->lista->at(i)
                                                               : QString());
        } else {
            // The commune, chosen in the territorial scope.
            v = {codigoComunaSeleccionada()};
        }
        c.columna->acceso.asignar(r, v.texto, v.numero);
    }
    return r;
}

void frmDatosTerreno::cargarRegistro(const RegistroEncuesta& r) {
    llenarControles(r, {});
}

void frmDatosTerreno::llenarControles(const RegistroEncuesta& r, const QString& salvo) {
    for (const ControlColumna& c : controlesColumnas_) {
        if (c.columna->nombre == salvo)
            continue;
        const ValorCampo v = c.columna->acceso.valor(r);
        if (c.linea) {
            switch (c.columna->tipo) {
            case TipoColumna::Decimal:
                c.linea->setText(fields::textoUnDecimal(v.numero));
                break;
            case TipoColumna::Entero:
                c.linea->setText(fields::textoAgrupado(v.numero));
                break;
            default:
                c.linea->setText(v.texto);
                break;
            }
        } else if (c.lista) {
            // An entry the list lacks leaves the list as it was.
            if (const int i = c.lista->findText(v.texto, Qt::MatchFixedString); i >= 0)
                c.lista->setCurrentIndex(i);
        } else if (c.opciones) {
            const QList<QAbstractButton*> botones = c.opciones->buttons();
            for (qsizetype i = 0; i < c.columna->lista->size() && i < botones.size(); ++i)
                if (c.columna->lista->at(i).compare(v.texto, Qt::CaseInsensitive) == 0)
                    botones.at(i)->setChecked(true);
        }
    }
    // The failure total is computed from its lists, not stored, and the user's choice in them is
    // what recomputes it.
    fallaElegida();
}
