// The plan window with ten thousand projects in one commune: opening it and filling both lists,
// one tick with the cost recomputation, storing every tick, and one save of a section.
//
// Usage: bench_plan [repetitions]

#include "Dobles.h"
#include "FixturaPlan.h"
#include "Medicion.h"

#include "app/Module1.h"
#include "evaluation/Resultado.h"
#include "fields/TextoNumero.h"
#include "plan/gui/frmPlanInv.h"
#include "survey/Guardado.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

namespace {

constexpr int kProyectos = 10000;
const QString kComuna = QStringLiteral("Santiago");

// Clicks the check box of a row's first column: the style is asked where it draws the indicator
// for a checkable item in that row's rectangle, so the press lands on the box itself and not on
// the row's text.
void clicCasilla(QTreeView* v, int fila) {
    QStyleOptionViewItem opt;
    opt.initFrom(v);
    opt.rect = v->visualRect(v->model()->index(fila, 0));
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect r = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, v);
    // A press and a release on the box, as the mouse delivers them.
    const QPointF punto = r.center();
    const QPointF global = v->viewport()->mapToGlobal(punto);
    for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press reports the left button held and the release reports none, the button state a
        // real click carries in each event.
        QMouseEvent e(tipo, punto, global, Qt::LeftButton,
                      tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &e);
    }
}

} // namespace

int main(int argc, char** argv) {
    ventanasFueraDePantalla();
    QApplication app(argc, argv);
    // A non-numeric argument reads as 0 and is raised to 1 repetition; with no argument there are
    // 15.
    const int veces = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;

    QTemporaryDir dir;
    // A failed opening exits with 2, apart from the 1 that a missed limit gives.
    const db::Apertura a = Module1::abrir(baseDelBanco(dir));
    if (!a.ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(a.error));
        return 2;
    }
    // The 10 000 projects are inserted before the window exists, so its first opening already
    // reads them.
    const QList<fixtura::Proyecto> proyectos = fixtura::comunaGrande(kProyectos);
    fixtura::insertar(proyectos);

    platform::PlataformaFalsa falsa;
    frmPlanInv ventana(falsa.plataforma());
    ventana.fijarComuna(kComuna);
    auto* ficha = ventana.findChild<QPushButton*>(QStringLiteral("obProgrComunal"));
    auto* volver = ventana.findChild<QPushButton*>(QStringLiteral("obTerminar"));
    auto* guardar = ventana.findChild<QPushButton*>(QStringLiteral("cmdGuardar"));
    auto* lista = ventana.findChild<QTreeView*>(QStringLiteral("lvwVisorSeleccion"));

    bool ok = true;
    std::printf("%d proyectos en una comuna, mediana de %d repeticiones\n", kProyectos, veces);

    // The preparation step returns through obTerminar, so each measured opening goes back into the
    // lists and fills both again.
    const double abrir = medir(
        veces, [&] { volver->click(); },
        [&] {
            ventana.abrir();
            ficha->click();
            QCoreApplication::processEvents();
        });
    ok &= informar("abrir la ventana y llenar ambas listas", abrir, 150);

    // Budget: 30 % of the commune's total.
    double total = 0;
    for (const fixtura::Proyecto& p : proyectos)
        total += *p.presupuesto;
    ventana.findChild<QLineEdit*>(QStringLiteral("txtPresupuesto"))
        ->setText(fields::textoUnDecimal(total * 0.3));
    // Limits: 20 ms for the B/C selection and 1000 ms for the proven optimal one.
    for (const auto& [boton, que, limite] :
         {std::tuple{"cmdSeleccionBC", "\"Seleccionar por B/C\"", 20.0},
          std::tuple{"cmdSeleccionOptima", "\"Selección óptima\" (probada)", 1000.0}}) {
        auto* b = ventana.findChild<QPushButton*>(QLatin1String(boton));
        const double ms = medir(
            veces, [] {},
            [&] {
                b->click();
                QCoreApplication::processEvents();
            });
        ok &= informar(que, ms, limite);
    }
    // Read after the optimal selection ran last; the run fails unless the summary says the optimum
    // was proven.
    const QString resumen = ventana.findChild<QLabel*>(QStringLiteral("lblResumen"))->text();
    std::printf("  %s\n", qUtf8Printable(resumen));
    ok &= resumen.contains(QStringLiteral("óptimo probado"));

    auto* graficos = ventana.findChild<QPushButton*>(QStringLiteral("obGraficos"));
    // Going back to the lists' page before each click makes every measured click build the charts
    // tab again.
    const double tGraficos = medir(
        veces, [&] { ficha->click(); },
        [&] {
            graficos->click();
            QCoreApplication::processEvents();
        });
    ok &= informar("pestaña \"Gráficos\" armada", tGraficos, 200);
    // Leaves the lists' page showing for the check box clicks below.
    ficha->click();

    const auto marcada = [&](int f) {
        return lista->model()->index(f, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    // A synthetic click that does not change the mark would make the timing below measure nothing,
    // so the run stops here.
    const bool antes = marcada(0);
    clicCasilla(lista, 0);
    if (marcada(0) == antes) {
        std::fprintf(stderr, "el clic no cambió la marca\n");
        return 1;
    }
    int fila = 0;
    const double marcar = medir(
        std::max(veces, 50), [] {},
        [&] {
            // Rows 0 to 19 are clicked in turn over at least 50 repetitions; repetition 23, for
            // instance, toggles row 3.
            clicCasilla(lista, fila++ % 20);
            QCoreApplication::processEvents();
        });
    ok &= informar("una marca con el costo recalculado", marcar, 20);

    const double guardarMarcas = medir(
        veces, [&] { clicCasilla(lista, 0); }, [&] { guardar->click(); });
    ok &= informar("guardar 10 000 marcas", guardarMarcas, 300);

    RegistroEncuesta registro;
    registro.idOficial = QStringLiteral("13101");
    registro.calleCalz = QStringLiteral("AV. MATTA");
    registro.largTramo = 120;
    registro.anchoTramo = 7;
    evaluation::Resultado resultado;
    resultado.polSugerida = evaluation::kAccionSelloGrietas;
    resultado.nomPolitica = evaluation::kPoliticaBasica;
    resultado.cantidades.selloJuntBasica = 250;
    resultado.bna = 1234.5;
    resultado.bc = 1.75;
    resultado.presupuesto = 321.5f;
    resultado.nivelCostos = evaluation::kNivelNacional;
    QString errorGuardado;
    const double guardarUno = medir(
        std::max(veces, 50), [] {},
        [&] {
            // The same evaluated section is stored at least 50 times; only the last error is kept.
            const survey::Guardado g =
                survey::guardarProyecto(registro, resultado, falsa.reloj, Module1::conexion());
            if (!g.ok())
                errorGuardado = g.error;
        });
    if (!errorGuardado.isEmpty())
        std::fprintf(stderr, "%s\n", qUtf8Printable(errorGuardado));
    // With an error the timing line is not printed and the run fails.
    ok &= errorGuardado.isEmpty() && informar("guardar un tramo evaluado", guardarUno, 10);

    // Any message the fake platform was asked to show fails the run, even when every limit was
    // met.
    if (!falsa.mensajes.mostrados.isEmpty()) {
        std::fprintf(stderr, "mensaje inesperado: %s\n",
                     qUtf8Printable(falsa.mensajes.ultimoTexto()));
        ok = false;
    }
    Module1::cerrar();
    return ok ? 0 : 1;
}
