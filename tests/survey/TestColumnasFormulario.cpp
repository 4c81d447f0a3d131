#include "FixturaVentanas.h"
#include "RegistroPruebas.h"

#include "evaluation/ColumnasEncuesta.h"
#include "fields/TextoNumero.h"

namespace {

using evaluation::ColumnaEncuesta;
using evaluation::TipoColumna;
using evaluation::ValorCampo;

// The column's field away from its default: a text with an apostrophe and an accent, a number
// grouped by thousands (with its decimal where it takes one), the last entry of its list or,
// where that is the default, the first.
void cambiar(const ColumnaEncuesta& c, RegistroEncuesta& r) {
    switch (c.tipo) {
    case TipoColumna::Comuna: // the scope's, not a field of the survey
        break;
    case TipoColumna::Texto:
        c.acceso.asignar(r, QStringLiteral("O'HIGGINS ÑUÑOA"), 0);
        break;
    case TipoColumna::Decimal:
        c.acceso.asignar(r, {}, 1234.5);
        break;
    case TipoColumna::Entero:
        c.acceso.asignar(r, {}, 12345);
        break;
    case TipoColumna::Lista: {
        const QString antes = c.acceso.valor(RegistroEncuesta()).texto;
        const QString e = c.lista->last().compare(antes, Qt::CaseInsensitive) == 0
                              ? c.lista->first()
                              : c.lista->last();
        c.acceso.asignar(r, e, fields::leerNumero(e));
        break;
    }
    }
}

} // namespace

// Every survey column goes into the form and comes back out as it went in: the form's maps are
// drawn from the column table, and a column the form neither shows nor reads comes back at its
// default.
class TestColumnasFormulario : public QObject {
    Q_OBJECT

    std::unique_ptr<FixturaVentanas> f;

private slots:
    void init() {
        f = std::make_unique<FixturaVentanas>();
        QVERIFY(f->activa());
    }
    void cleanup() { f.reset(); }

    void idaYVuelta_data() {
        QTest::addColumn<QString>("columna"); // empty: every column at once
        for (const ColumnaEncuesta& c : evaluation::columnasEncuesta())
            if (c.tipo != TipoColumna::Comuna)
                QTest::newRow(qPrintable(c.nombre)) << c.nombre;
        QTest::newRow("todas") << QString();
    }
    void idaYVuelta() {
        QFETCH(QString, columna);
        RegistroEncuesta r;
        for (const ColumnaEncuesta& c : evaluation::columnasEncuesta())
            if (columna.isEmpty() || c.nombre == columna)
                cambiar(c, r);
        QVERIFY(r != RegistroEncuesta());
        r.idOficial = f->principal()->codigoComunaSeleccionada();

        f->principal()->cargarRegistro(r);
        const RegistroEncuesta leido = f->principal()->leerRegistro();
        for (const ColumnaEncuesta& c : evaluation::columnasEncuesta()) {
            const ValorCampo esperado = c.acceso.valor(r);
            const ValorCampo visto = c.acceso.valor(leido);
            QVERIFY2(visto.texto == esperado.texto && visto.numero == esperado.numero,
                     qPrintable(QStringLiteral("%1: «%2» en vez de «%3»")
                                    .arg(c.nombre, visto.texto, esperado.texto)));
        }
        // The values the lists derive come back too.
        QVERIFY(leido == r);
    }
};

TELPA_PRUEBA(TestColumnasFormulario)
#include "TestColumnasFormulario.moc"
