#include "plan/ExportarPrograma.h"

#include "db/Consulta.h"
#include "evaluation/TablaIndicadores.h"
#include "formats/Libro.h"
#include "plan/PlanInversion.h"

namespace plan {

LecturaPrograma leerPrograma(const QString& nombreComuna, const QSqlDatabase& bd,
                             std::optional<int> ano) {
    LecturaPrograma r;
    db::Consulta q(bd,
                   QStringLiteral("SELECT %1 FROM ProgrInvComunal"
                                  " WHERE NombreComuna = ? AND InclProgram = 1%2"
                                  " ORDER BY BC DESC, idProyecto")
                       .arg(kColumnasPrograma.join(QStringLiteral(", ")), filtroAnoPrograma(ano)));
    if (q.ejecutar(ano ? QVariantList{nombreComuna, *ano} : QVariantList{nombreComuna}))
        while (q.siguiente()) {
            QVariantList fila;
            for (qsizetype i = 0; i < kColumnasPrograma.size(); ++i)
                fila << q.valor(int(i));
            r.filas.append(std::move(fila));
        }
    // A read cut short by an error is no end of rows: the programme would lack projects.
    if (!q.ok()) {
        r.filas.clear();
        r.error = QStringLiteral("No se pudo leer el programa comunal de la base de datos: %1")
                      .arg(q.error());
    } else if (r.filas.isEmpty()) {
        r.vacia = true;
        r.error = QStringLiteral("La comuna %1 no tiene proyectos incluidos en el programa "
                                 "comunal%2. Marque los proyectos, guarde la programación y vuelva "
                                 "a exportar.")
                      .arg(nombreComuna, ano ? QStringLiteral(" de %1").arg(*ano) : QString());
    }
    r.origenIndicadores = evaluation::textoOrigenIndicadores(bd);
    return r;
}

void llenarPrograma(formatos::Libro& libro, const AmbitoPrograma& ambito,
                    const QList<QVariantList>& filas, const QDate& emision,
                    const QString& origenIndicadores) {
    using formatos::celda;
    constexpr int kPrimeraFila = 15;
    const int columnas = int(kColumnasPrograma.size()); // B to Q
    const int n = int(filas.size());
    // The template's total line and the signatures below it follow the last project.
    libro.insertarFilas(kPrimeraFila + 1, n - 1);
    const int ultima = kPrimeraFila + n - 1;
    using namespace formatos::bordes;
    // No word is cut across lines on paper: a column grows to its longest word, then the rows
    // to their wrapped texts, all as tall as the tallest so the table reads evenly.
    libro.filasEnFlujo(
        kPrimeraFila, ultima,
        [&libro, &filas, columnas](int a, int b) {
            for (int f = a; f <= b; ++f) {
                const int i = f - kPrimeraFila;
                libro.escribirNumero({f, 1}, i + 1); // N°: the priority order
                for (int c = 0; c < columnas; ++c)
                    libro.escribir({f, 2 + c}, filas.at(i).value(c));
            }
            // Rules between the rows, so that a long line can be followed on paper; a run
            // after the first has a row above it.
            libro.bordesFinos({a, 1}, {b, 1 + columnas},
                              Izquierdo | Derecho | VerticalInterior | HorizontalInterior |
                                  Inferior | (a > kPrimeraFila ? Superior : 0u));
        },
        true);

    libro.anexarTexto(celda("A2"), ambito.ano);
    libro.escribir(celda("A3"), origenIndicadores);
    libro.escribir(celda("C5"), ambito.region);
    libro.escribir(celda("C6"), ambito.provincia);
    libro.escribir(celda("C7"), ambito.comuna);

    const formatos::Celda total{ultima + 1, 6};
    libro.escribirFormula(total, QStringLiteral("=SUM(F%1:F%2)").arg(kPrimeraFila).arg(ultima));
    libro.negrita(total);
    const formatos::Celda rotulo{ultima + 1, 4};
    libro.escribir(rotulo, QStringLiteral("COSTO TOTAL PROGRAMA (UF)"));
    libro.negrita(rotulo);
    detalle::completarPagina(libro, ambito.comuna, emision);
    libro.seleccionar(celda("A1"));
}

namespace {

// The programme's workbook filled and protected in `libro`; false with r.error when it
// cannot be. Its rows are written from `lectura` when the workbook is saved.
bool armar(formatos::Libro& libro, LecturaPrograma& lectura, const AmbitoPrograma& ambito,
           const QDate& emision, const QSqlDatabase& bd, const QString& plantilla,
           ResultadoExportacion& r) {
    const QString rutaPlantilla = detalle::rutaPlantilla(kPlantillaPrograma, plantilla, &r.error);
    if (rutaPlantilla.isEmpty())
        return false;
    if (!libro.abrir(rutaPlantilla)) {
        r.error = libro.error();
        return false;
    }
    // The programme of the year in the title: each year has its own.
    const int ano = ambito.ano.trimmed().toInt();
    lectura = leerPrograma(ambito.comuna, bd, ano > 0 ? std::optional<int>(ano) : std::nullopt);
    if (!lectura.ok()) {
        r.error = lectura.error;
        r.faltanDatos = lectura.vacia;
        return false;
    }
    llenarPrograma(libro, ambito, lectura.filas, emision, lectura.origenIndicadores);
    libro.proteger(kClaveHojas);
    return true;
}

} // namespace

namespace {

// Into `archivo`, or a new file named after the commune and year in `carpeta`.
ResultadoExportacion exportar(const AmbitoPrograma& ambito, const QString& carpeta,
                              const QString& archivo, const QDateTime& momento,
                              const QSqlDatabase& bd, const QString& plantilla) {
    ResultadoExportacion r;
    LecturaPrograma lectura;
    formatos::Libro libro;
    if (!armar(libro, lectura, ambito, momento.date(), bd, plantilla, r))
        return r;
    const QString ruta =
        !archivo.isEmpty()
            ? archivo
            : detalle::rutaSalida(
                  carpeta, QStringLiteral("Programa comunal %1 %2").arg(ambito.comuna, ambito.ano),
                  momento, &r.error);
    if (!ruta.isEmpty())
        detalle::guardar(libro, ruta, !archivo.isEmpty(),
                         detalle::rutaPlantilla(kPlantillaPrograma, plantilla, nullptr), r);
    return r;
}

} // namespace

ResultadoExportacion exportarPrograma(const AmbitoPrograma& ambito, const QString& carpeta,
                                      const QDateTime& momento, const QSqlDatabase& bd,
                                      const QString& plantilla) {
    return exportar(ambito, carpeta, {}, momento, bd, plantilla);
}

ResultadoExportacion exportarPrograma(const AmbitoPrograma& ambito,
                                      const platform::SalidaPermitida& salida,
                                      const QDateTime& momento, const QSqlDatabase& bd,
                                      const QString& plantilla) {
    ResultadoExportacion r;
    LecturaPrograma lectura;
    formatos::Libro libro;
    if (armar(libro, lectura, ambito, momento.date(), bd, plantilla, r))
        detalle::guardar(libro, salida, r);
    return r;
}

QString nombreLibroPrograma(const AmbitoPrograma& ambito) {
    return detalle::nombreArchivo(
               QStringLiteral("Programa comunal %1 %2").arg(ambito.comuna, ambito.ano)) +
           QStringLiteral(".xlsx");
}

ResultadoExportacion exportarProgramaComo(const AmbitoPrograma& ambito, const QString& archivo,
                                          const QDateTime& momento, const QSqlDatabase& bd,
                                          const QString& plantilla) {
    if (archivo.isEmpty())
        return {{}, QStringLiteral("No se indicó el libro a escribir."), false};
    return exportar(ambito, {}, archivo, momento, bd, plantilla);
}

} // namespace plan
