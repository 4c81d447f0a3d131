#include "plan/ExportarPrograma.h"

#include "db/Consulta.h"
#include "platform/Libro.h"

namespace plan {

LecturaPrograma leerPrograma(const QString& nombreComuna, const QSqlDatabase& bd) {
    LecturaPrograma r;
    db::Consulta q(bd, QStringLiteral("SELECT %1 FROM ProgrInvComunal"
                                      " WHERE NombreComuna = ? AND InclProgram = 1"
                                      " ORDER BY BC DESC, idProyecto")
                           .arg(kColumnasPrograma.join(QStringLiteral(", "))));
    if (q.ejecutar({nombreComuna}))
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
        r.error = QStringLiteral("La comuna %1 no tiene proyectos incluidos en el programa "
                                 "comunal. Marque los proyectos, guarde la programación y vuelva "
                                 "a exportar.")
                      .arg(nombreComuna);
    }
    return r;
}

void llenarPrograma(platform::Libro& libro, const AmbitoPrograma& ambito,
                    const QList<QVariantList>& filas) {
    using platform::celda;
    constexpr int kPrimeraFila = 15;
    const int columnas = int(kColumnasPrograma.size()); // B to Q
    for (int n = 0; n < filas.size(); ++n)
        for (int i = 0; i < columnas; ++i)
            libro.escribir({kPrimeraFila + n, 2 + i}, filas.at(n).value(i));

    libro.anexarTexto(celda("A2"), ambito.ano);
    libro.escribir(celda("C5"), ambito.region);
    libro.escribir(celda("C6"), ambito.provincia);
    libro.escribir(celda("C7"), ambito.comuna);

    const int ultima = kPrimeraFila + int(filas.size()) - 1;
    using namespace platform::bordes;
    libro.bordesFinos({kPrimeraFila, 2}, {ultima, 1 + columnas},
                      Izquierdo | Derecho | VerticalInterior | Inferior);
    const platform::Celda total{ultima + 1, 6};
    libro.escribirFormula(total, QStringLiteral("=SUM(F%1:F%2)").arg(kPrimeraFila).arg(ultima));
    libro.negrita(total);
    const platform::Celda rotulo{ultima + 1, 4};
    libro.escribir(rotulo, QStringLiteral("COSTO TOTAL PROGRAMA (UF)"));
    libro.negrita(rotulo);
    libro.seleccionar(celda("A1"));
}

ResultadoExportacion exportarPrograma(const AmbitoPrograma& ambito, const QString& carpeta,
                                      const QDateTime& momento, const QSqlDatabase& bd,
                                      const QString& plantilla) {
    ResultadoExportacion r;
    const QString rutaPlantilla = detalle::rutaPlantilla(kPlantillaPrograma, plantilla, &r.error);
    if (rutaPlantilla.isEmpty())
        return r;
    platform::Libro libro;
    if (!libro.abrir(rutaPlantilla)) {
        r.error = libro.error();
        return r;
    }
    const LecturaPrograma lectura = leerPrograma(ambito.comuna, bd);
    if (!lectura.ok()) {
        r.error = lectura.error;
        return r;
    }
    llenarPrograma(libro, ambito, lectura.filas);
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
