#include "plan/ExportarFicha.h"

#include "db/Consulta.h"
#include "evaluation/TablaIndicadores.h"
#include "formats/Libro.h"

#include <QDate>

namespace plan {

namespace {

using formatos::celda;

// The columns as SQL, in the order given.
QString lista(const QStringList& columnas) {
    QStringList c;
    for (const QString& nombre : columnas)
        c << db::identificador(nombre);
    return c.join(QStringLiteral(", "));
}

// Column 14 of the view is a Yes/No: "SI" only when true, "NO" also when Null.
QString siNo(const QVariant& v) {
    return !v.isNull() && v.toBool() ? QStringLiteral("SI") : QStringLiteral("NO");
}

QVariantList fila(const db::Consulta& q) {
    QVariantList f;
    for (int i = 0; i < q.columnas(); ++i)
        f << q.valor(i);
    return f;
}

} // namespace

QString claveCostos(const QString& nivel, const QString& codigoComuna) {
    if (nivel == QLatin1String("NACIONAL"))
        return QStringLiteral("00000");
    if (nivel == QLatin1String("REGIONAL"))
        return codigoComuna.left(2) + QStringLiteral("000");
    if (nivel == QLatin1String("PROVINCIAL"))
        return codigoComuna.left(3) + QStringLiteral("00");
    return codigoComuna;
}

LecturaFicha leerFicha(qint64 idProyecto, const QSqlDatabase& bd) {
    LecturaFicha r;
    DatosFicha& d = r.datos;
    d.idProyecto = idProyecto;
    const QString proyecto = QStringLiteral("proyecto N° %1").arg(idProyecto);
    const auto noSeLeyo = [&](const QString& que, const db::Consulta& q) {
        r.error = QStringLiteral("No se pudo leer %1 del %2 de la base de datos: %3")
                      .arg(que, proyecto, q.error());
        return r;
    };

    // 1. The sheet view, read by position.
    db::Consulta vista(bd, QStringLiteral("SELECT * FROM InfoFichaProy WHERE idProyecto = ?"));
    if (!vista.ejecutar({idProyecto}))
        return noSeLeyo(QStringLiteral("la ficha"), vista);
    if (!vista.siguiente()) {
        if (!vista.ok())
            return noSeLeyo(QStringLiteral("la ficha"), vista);
        r.error = QStringLiteral("No se encontró el %1 en la base de datos.").arg(proyecto);
        r.faltan = true;
        return r;
    }
    if (vista.columnas() < 24) {
        r.error = QStringLiteral("La vista InfoFichaProy no tiene las 24 columnas que usa la "
                                 "ficha de proyecto.");
        return r;
    }
    d.vista = fila(vista);
    vista.terminar();

    // 2. The result row; with several, the last one stays in the sheet and gives the level.
    db::Consulta resultado(bd, QStringLiteral("SELECT %1 FROM ResultProcesam WHERE idProyecto = ?"
                                              " ORDER BY rowid")
                                   .arg(lista(kColumnasResultadoFicha)));
    if (resultado.ejecutar({idProyecto}))
        while (resultado.siguiente())
            d.resultado = fila(resultado);
    // A read cut short by an error is no end of rows: the sheet would show an earlier row.
    if (!resultado.ok()) {
        r.error = QStringLiteral("No se pudo leer el resultado de la evaluación del %1: %2")
                      .arg(proyecto, resultado.error());
        return r;
    }
    if (d.resultado.isEmpty()) {
        r.error =
            QStringLiteral("No se encontró el resultado de la evaluación del %1.").arg(proyecto);
        r.faltan = true;
        return r;
    }
    d.nivelCostos = d.resultado.at(2).toString();

    // 3. The survey record.
    db::Consulta terreno(bd,
                         QStringLiteral("SELECT %1 FROM InformacionTerreno WHERE idProyecto = ?")
                             .arg(lista(kColumnasTerrenoFicha)));
    if (!terreno.ejecutar({idProyecto}))
        return noSeLeyo(QStringLiteral("la información de terreno"), terreno);
    if (!terreno.siguiente()) {
        if (!terreno.ok())
            return noSeLeyo(QStringLiteral("la información de terreno"), terreno);
        r.error = QStringLiteral("No se encontró la información de terreno del %1.").arg(proyecto);
        r.faltan = true;
        return r;
    }
    d.terreno = fila(terreno);
    terreno.terminar();

    // 4. The unit-cost set the evaluation used.
    d.claveCostos = claveCostos(d.nivelCostos, d.terreno.at(0).toString());
    QString error;
    const std::optional<costs::CostosGuardados> costos = costs::leer(d.claveCostos, bd, &error);
    if (!error.isEmpty()) {
        r.error = QStringLiteral("No se pudo leer los costos unitarios del %1 de la base de "
                                 "datos: %2")
                      .arg(proyecto, error);
        return r;
    }
    if (!costos) {
        r.error = QStringLiteral("No se encontraron los costos unitarios %1 (nivel %2) con "
                                 "que se evaluó el %3; pueden haberse borrado después de la "
                                 "evaluación.")
                      .arg(d.claveCostos,
                           d.nivelCostos.isEmpty() ? QStringLiteral("sin indicar") : d.nivelCostos,
                           proyecto);
        r.faltan = true;
        return r;
    }
    d.costos = *costos;
    d.origenIndicadores = evaluation::textoOrigenIndicadores(bd);
    return r;
}

void llenarFicha(formatos::Libro& libro, const DatosFicha& d, const QDate& emision) {
    libro.escribir(celda("B3"), d.origenIndicadores);
    // The view: 1-13 and 15-23 go as they are, 14 is a Yes/No.
    for (int i = 1; i <= 4; ++i)
        libro.escribir({4 + i, 3}, d.vista.value(i)); // C5:C8
    for (int i = 5; i <= 13; ++i)
        libro.escribir({6 + i, 3}, d.vista.value(i)); // C11:C19
    libro.escribir(celda("C20"), siNo(d.vista.value(14)));
    for (int i = 15; i <= 23; ++i)
        libro.escribir({8 + i, 3}, d.vista.value(i)); // C23:C31

    // The result row: B37, C37, D37, then F37:Q37 (E37 is left alone).
    libro.escribir(celda("B37"), d.resultado.value(0));
    libro.escribir(celda("C37"), d.resultado.value(1));
    libro.escribir(celda("D37"), d.resultado.value(2));
    for (int i = 3; i <= 14; ++i)
        libro.escribir({37, 3 + i}, d.resultado.value(i)); // F37:Q37

    // The survey row (idOficial and TipoPav are not shown).
    // The day the section was surveyed (not the day it was stored), as the sheet writes dates.
    const QDate inspeccion = QDate::fromString(d.terreno.value(1).toString(), Qt::ISODate);
    libro.escribir(celda("C41"), inspeccion.isValid()
                                     ? QVariant(inspeccion.toString(QStringLiteral("dd-MM-yyyy")))
                                     : d.terreno.value(1));
    for (int i = 3; i <= 11; ++i)
        libro.escribir({44, 2 + i}, d.terreno.value(i)); // E44:M44
    // Rutting is an asphalt reading; a concrete sheet keeps the template's text.
    if (d.terreno.value(2).toString() == QLatin1String("ASFALTO"))
        libro.escribir(celda("N46"), d.terreno.value(12));
    libro.escribir(celda("O44"), d.terreno.value(13));
    for (int i = 14; i <= 21; ++i)
        libro.escribir({48, i - 9}, d.terreno.value(i)); // E48:L48

    int f = 53;
    for (costs::Accion a : {costs::SellJuGr, costs::ReemParLos, costs::RehabHCV})
        libro.escribir({f++, 8}, d.costos[a]); // H53:H55
    f = 53;
    for (costs::Accion a : {costs::SellAsf, costs::Recapado, costs::Bacheo, costs::RehabAsf})
        libro.escribir({f++, 13}, d.costos[a]); // M53:M56

    // Both pavements' cells are written; the page shows the section's own. A template
    // without the names shows both.
    const bool asfalto = d.terreno.value(2).toString() == QLatin1String("ASFALTO");
    int desde = 0, hasta = 0;
    if (libro.filasDeNombre(asfalto ? QStringLiteral("BloqueHormigon")
                                    : QStringLiteral("BloqueAsfalto"),
                            &desde, &hasta))
        libro.ocultarFilas(desde, hasta);
    // No word is cut across lines on paper: a column grows to its longest word first.
    libro.ensancharColumnas(1, 1048576);
    libro.ajustarAltoFilas(1, 1048576);
    detalle::completarPagina(libro, d.vista.value(3).toString(), emision);
}

namespace {

// The project's workbook filled and protected in `libro`, the project read into `d`; false
// with r.error when it cannot be.
bool armar(formatos::Libro& libro, qint64 idProyecto, const QDate& emision, const QSqlDatabase& bd,
           const QString& plantilla, DatosFicha& d, ResultadoExportacion& r) {
    const QString rutaPlantilla = detalle::rutaPlantilla(kPlantillaFicha, plantilla, &r.error);
    if (rutaPlantilla.isEmpty())
        return false;
    if (!libro.abrir(rutaPlantilla)) {
        r.error = libro.error();
        return false;
    }
    LecturaFicha lectura = leerFicha(idProyecto, bd);
    if (!lectura.ok()) {
        r.error = lectura.error;
        r.faltanDatos = lectura.faltan;
        return false;
    }
    d = std::move(lectura.datos);
    llenarFicha(libro, d, emision);
    libro.proteger(kClaveHojas);
    return true;
}

} // namespace

namespace {

// Into `archivo`, or a new file named after the project in `carpeta`.
ResultadoExportacion exportar(qint64 idProyecto, const QString& carpeta, const QString& archivo,
                              const QDateTime& momento, const QSqlDatabase& bd,
                              const QString& plantilla) {
    ResultadoExportacion r;
    formatos::Libro libro;
    DatosFicha d;
    if (!armar(libro, idProyecto, momento.date(), bd, plantilla, d, r))
        return r;
    const QString ruta = !archivo.isEmpty()
                             ? archivo
                             : detalle::rutaSalida(carpeta,
                                                   QStringLiteral("Ficha proyecto %1 %2")
                                                       .arg(idProyecto)
                                                       .arg(d.vista.value(5).toString()),
                                                   momento, &r.error);
    if (!ruta.isEmpty())
        detalle::guardar(libro, ruta, !archivo.isEmpty(),
                         detalle::rutaPlantilla(kPlantillaFicha, plantilla, nullptr), r);
    return r;
}

} // namespace

ResultadoExportacion exportarFicha(qint64 idProyecto, const QString& carpeta,
                                   const QDateTime& momento, const QSqlDatabase& bd,
                                   const QString& plantilla) {
    return exportar(idProyecto, carpeta, {}, momento, bd, plantilla);
}

ResultadoExportacion exportarFicha(qint64 idProyecto, const platform::SalidaPermitida& salida,
                                   const QDateTime& momento, const QSqlDatabase& bd,
                                   const QString& plantilla) {
    ResultadoExportacion r;
    formatos::Libro libro;
    DatosFicha d;
    if (armar(libro, idProyecto, momento.date(), bd, plantilla, d, r))
        detalle::guardar(libro, salida, r);
    return r;
}

QString nombreLibroFicha(qint64 idProyecto, const QString& calle) {
    return detalle::nombreArchivo(
               QStringLiteral("Ficha proyecto %1 %2").arg(idProyecto).arg(calle)) +
           QStringLiteral(".xlsx");
}

ResultadoExportacion exportarFichaComo(qint64 idProyecto, const QString& archivo,
                                       const QDateTime& momento, const QSqlDatabase& bd,
                                       const QString& plantilla) {
    if (archivo.isEmpty())
        return {{}, QStringLiteral("No se indicó el libro a escribir."), false};
    return exportar(idProyecto, {}, archivo, momento, bd, plantilla);
}

} // namespace plan
