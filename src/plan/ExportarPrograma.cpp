#include "plan/ExportarPrograma.h"

#include "platform/Libro.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace plan {

ResultadoExportacion exportarPrograma(const AmbitoPrograma& ambito, const QString& carpeta,
                                      const QDateTime& momento, QSqlDatabase bd,
                                      const QString& plantilla) {
    using platform::celda;
    ResultadoExportacion r;
    const QString rutaPlantilla = detalle::rutaPlantilla(kPlantillaPrograma, plantilla, &r.error);
    if (rutaPlantilla.isEmpty())
        return r;
    platform::Libro libro;
    if (!libro.abrir(rutaPlantilla)) {
        r.error = libro.error();
        return r;
    }

    QSqlQuery q(bd);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT CalleCalz, IdentifCalz, InicioTramo, FinTramo, Presupuesto, PolMantenc,"
            " SelloJunt, ReemplLosas, RepavHCV, SelloSuperf, Recapado, Bacheo, RepavAsf,"
            " BNA, BC, TIR FROM ProgrInvComunal"
            " WHERE NombreComuna = ? AND InclProgram = 1 ORDER BY BC DESC, idProyecto"))) {
        r.error = QStringLiteral("No se pudo leer el programa comunal de la base de datos: %1")
                      .arg(q.lastError().text());
        return r;
    }
    q.addBindValue(ambito.comuna);
    if (!q.exec()) {
        r.error = QStringLiteral("No se pudo leer el programa comunal de la base de datos: %1")
                      .arg(q.lastError().text());
        return r;
    }

    constexpr int kPrimeraFila = 15;
    constexpr int kColumnas = 16; // B to Q
    int n = 0;
    while (q.next()) {
        for (int i = 0; i < kColumnas; ++i)
            libro.escribir({kPrimeraFila + n, 2 + i}, q.value(i));
        ++n;
    }
    // A read cut short by an error is no end of rows: the programme would lack projects.
    if (q.lastError().isValid()) {
        r.error = QStringLiteral("No se pudo leer el programa comunal de la base de datos: %1")
                      .arg(q.lastError().text());
        return r;
    }
    if (n == 0) {
        r.error = QStringLiteral("La comuna %1 no tiene proyectos incluidos en el programa "
                                 "comunal. Marque los proyectos, guarde la programación y vuelva "
                                 "a exportar.")
                      .arg(ambito.comuna);
        return r;
    }

    libro.anexarTexto(celda("A2"), ambito.ano);
    libro.escribir(celda("C5"), ambito.region);
    libro.escribir(celda("C6"), ambito.provincia);
    libro.escribir(celda("C7"), ambito.comuna);

    const int ultima = kPrimeraFila + n - 1;
    using namespace platform::bordes;
    libro.bordesFinos({kPrimeraFila, 2}, {ultima, 1 + kColumnas},
                      Izquierdo | Derecho | VerticalInterior | Inferior);
    const platform::Celda total{ultima + 1, 6};
    libro.escribirFormula(total, QStringLiteral("=SUM(F%1:F%2)").arg(kPrimeraFila).arg(ultima));
    libro.negrita(total);
    const platform::Celda rotulo{ultima + 1, 4};
    libro.escribir(rotulo, QStringLiteral("COSTO TOTAL PROGRAMA (UF)"));
    libro.negrita(rotulo);
    libro.seleccionar(celda("A1"));
    libro.proteger(kClaveHojas);

    const QString ruta = detalle::rutaSalida(
        carpeta, QStringLiteral("Programa comunal %1 %2").arg(ambito.comuna, ambito.ano), momento,
        &r.error);
    if (ruta.isEmpty())
        return r;
    if (!libro.guardarComo(ruta)) {
        r.error = libro.error();
        return r;
    }
    r.ruta = ruta;
    return r;
}

} // namespace plan
