// A commune's network over the years: 10 000 sections inspected in each of 5 years (50 000
// inspections, a third ticked, a tenth executed). One section's history read and shown in its
// dialog; the plan window opened for one year (its 10 000 projects in both lists); the pending
// projects of earlier years offered in their dialog; "Estado de la red" in the plan window with
// its table and charts; its workbook written by "telpavidu red".
//
// Usage: bench_estado_red [repetitions]
// On a PostgreSQL server (an empty database), in one line:
//   scripts/con-postgresql.sh sh -c
//       'TELPA_BENCH_BASE=$TELPA_PRUEBAS_POSTGRESQL build/bench/bench_estado_red'

#include "Dobles.h"
#include "FixturaRed.h"
#include "Medicion.h"

#include "app/Module1.h"
#include "plan/ComandoRed.h"
#include "plan/RedAnual.h"
#include "plan/gui/DialogoHistorial.h"
#include "plan/gui/DialogoPendientes.h"
#include "plan/gui/PestanaRed.h"
#include "plan/gui/frmPlanInv.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

constexpr int kTramos = 10000;
constexpr int kAnos = 5;
constexpr int kPrimerAno = 2023;

} // namespace

int main(int argc, char** argv) {
    ventanasFueraDePantalla();
    QApplication app(argc, argv);
    const int veces = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;

    QTemporaryDir dir;
    const db::Apertura a = Module1::abrir(baseDelBanco(dir));
    if (!a.ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(a.error));
        return 2;
    }
    QList<fixtura::InspeccionRed> red;
    red.reserve(kTramos * kAnos);
    for (int ano = 0; ano < kAnos; ++ano)
        for (int t = 1; t <= kTramos; ++t) {
            fixtura::InspeccionRed i;
            i.tramo = t;
            i.ano = kPrimerAno + ano;
            i.fecha = QStringLiteral("%1-%2-15").arg(i.ano - 1).arg(1 + t % 12, 2, 10, QChar(u'0'));
            i.p = 1.0 + ((t * 7 + ano * 13) % 40) / 10.0;
            i.accion = (t + ano) % 3 == 0 ? QStringLiteral("REPAVIMENTACIÓN")
                                          : QStringLiteral("SELLO ASFÁLTICO");
            i.presupuesto = 100 + (t * 37) % 5000;
            i.programado = (t + ano) % 3 == 0;
            if (i.programado && t % 10 == 0) {
                i.anoEjecucion = i.ano;
                i.costoReal = *i.presupuesto * 0.9;
            }
            i.largo = 50 + t % 150;
            i.ancho = 6 + t % 5;
            i.pavimento = t % 4 == 0 ? QStringLiteral("HORMIGÓN") : QStringLiteral("ASFALTO");
            red.append(i);
        }
    QHash<qint64, qint64> tramos;
    fixtura::insertarRed(red, &tramos);
    std::printf("%d tramos x %d años (%lld inspecciones), mediana de %d repeticiones\n", kTramos,
                kAnos, qint64(red.size()), veces);
    bool ok = true;

    platform::PlataformaFalsa falsa;
    int k = 0;
    DialogoHistorial dialogo(falsa.plataforma());
    const double historial = medir(
        veces, [] {},
        [&] {
            dialogo.cargar(tramos.value(1 + (k++ * 997) % kTramos), Module1::conexion());
            QCoreApplication::processEvents();
        });
    ok &= informar("historial de un tramo (leído y mostrado con su gráfico)", historial, 50);

    // As the start-up leaves it (created hidden, the year written before the commune), then
    // opened.
    const int ultimo = kPrimerAno + kAnos - 1;
    std::unique_ptr<frmPlanInv> delAno;
    const double tAbrir = medir(
        veces, [&] { delAno.reset(); },
        [&] {
            delAno = std::make_unique<frmPlanInv>(falsa.plataforma());
            delAno->fijarRegion(QStringLiteral("Metropolitana de Santiago"));
            delAno->fijarProvincia(QStringLiteral("Santiago"));
            delAno->fijarAno(QString::number(ultimo));
            delAno->fijarComuna(QStringLiteral("Santiago"));
            delAno->abrir();
            QCoreApplication::processEvents();
        });
    ok &= informar("Plan de Inversiones abierto para un año (10.000 proyectos)", tAbrir, 300);
    const auto* lista = delAno->findChild<QTreeView*>(QStringLiteral("lvwVisorProyecto"));
    std::printf("  %d proyectos en la lista de %d\n", lista ? lista->model()->rowCount() : 0,
                ultimo);

    // The year after the last: every section's last inspection not executed is waiting.
    delAno->fijarAno(QString::number(ultimo + 1));
    auto* pendientes = delAno->findChild<QPushButton*>(QStringLiteral("cmdPendientes"));
    int filasPendientes = -1;
    const double tPendientes = medir(
        veces, [] {},
        [&] {
            pendientes->click();
            QCoreApplication::processEvents();
            auto* d = delAno->findChild<DialogoPendientes*>();
            filasPendientes = d && d->isVisible() ? int(d->elegidos().size()) : -1;
            delete d;
        });
    ok &= filasPendientes > 0;
    ok &= informar("\"Pendientes de años anteriores…\" con su lista", tPendientes, 0);
    std::printf("  %d pendientes ofrecidos para %d\n", filasPendientes, ultimo + 1);
    delAno.reset();

    frmPlanInv ventana(falsa.plataforma());
    ventana.fijarComuna(QStringLiteral("Santiago"));
    ventana.abrir();
    auto* ficha = ventana.findChild<QPushButton*>(QStringLiteral("obFichaProyecto"));
    auto* estado = ventana.findChild<QPushButton*>(QStringLiteral("obEstadoRed"));
    const double tEstado = medir(
        veces, [&] { ficha->click(); },
        [&] {
            estado->click();
            QCoreApplication::processEvents();
        });
    ok &= informar("\"Estado de la red\" con su tabla y sus gráficos", tEstado, 1000);
    const auto* tabla = ventana.findChild<QTreeWidget*>(QStringLiteral("trvEstadoRed"));
    std::printf("  %d filas en la tabla del año\n", tabla ? tabla->topLevelItemCount() : 0);

    const QString libro = dir.filePath(QStringLiteral("red.xlsx"));
    platform::RelojFijo reloj(QDateTime(QDate(2027, 10, 1), QTime(9, 0)));
    int estadoOrden = 0;
    const double tLibro = medir(
        veces, [] {},
        [&] {
            QString s, e;
            QTextStream out(&s), err(&e);
            estadoOrden = plan::ordenRed({QStringLiteral("13101"), {}, libro}, reloj, out, err,
                                         Module1::conexion());
        });
    ok &= estadoOrden == 0;
    ok &= informar("libro \"Estado de la red\" (telpavidu red, leído y escrito)", tLibro, 1000);
    Module1::cerrar();
    return ok ? 0 : 1;
}
