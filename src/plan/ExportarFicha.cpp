#include "plan/ExportarFicha.h"

#include "platform/Libro.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace plan {

namespace {

using platform::celda;

struct Consulta {
    QSqlQuery q;
    QString error;
};

// Runs a statement with bound values; error names what was being read.
Consulta consultar(const QSqlDatabase& bd, const QString& sql, const QVariantList& valores,
                   const QString& que) {
    Consulta c{QSqlQuery(bd), {}};
    c.q.setForwardOnly(true);
    bool ok = c.q.prepare(sql);
    if (ok) {
        for (const QVariant& v : valores)
            c.q.addBindValue(v);
        ok = c.q.exec();
    }
    if (!ok)
        c.error = QStringLiteral("No se pudo leer %1 de la base de datos: %2")
                      .arg(que, c.q.lastError().text());
    return c;
}

// Column 14 of the view is a Yes/No: "SI" only when true, "NO" also when Null.
QString siNo(const QVariant& v) {
    return !v.isNull() && v.toBool() ? QStringLiteral("SI") : QStringLiteral("NO");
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

ResultadoExportacion exportarFicha(qint64 idProyecto, const QString& carpeta,
                                   const QDateTime& momento, QSqlDatabase bd,
                                   const QString& plantilla) {
    ResultadoExportacion r;
    const auto fallar = [&r](const QString& e) {
        r.error = e;
        r.ruta.clear();
        return r;
    };
    const QString proyecto = QStringLiteral("proyecto N° %1").arg(idProyecto);

    const QString rutaPlantilla = detalle::rutaPlantilla(kPlantillaFicha, plantilla, &r.error);
    if (rutaPlantilla.isEmpty())
        return r;
    platform::Libro libro;
    if (!libro.abrir(rutaPlantilla))
        return fallar(libro.error());

    // 1. The sheet view, read by position: 1-13 and 15-23 go as they are, 14 is a Yes/No.
    Consulta c = consultar(bd, QStringLiteral("SELECT * FROM InfoFichaProy WHERE idProyecto = ?"),
                           {idProyecto}, QStringLiteral("la ficha del ") + proyecto);
    if (!c.error.isEmpty())
        return fallar(c.error);
    if (!c.q.next())
        return fallar(QStringLiteral("No se encontró el %1 en la base de datos.").arg(proyecto));
    if (c.q.record().count() < 24)
        return fallar(QStringLiteral("La vista InfoFichaProy no tiene las 24 columnas que usa la "
                                     "ficha de proyecto."));
    for (int i = 1; i <= 4; ++i)
        libro.escribir({4 + i, 3}, c.q.value(i)); // C5:C8
    for (int i = 5; i <= 13; ++i)
        libro.escribir({6 + i, 3}, c.q.value(i)); // C11:C19
    libro.escribir(celda("C20"), siNo(c.q.value(14)));
    for (int i = 15; i <= 23; ++i)
        libro.escribir({8 + i, 3}, c.q.value(i)); // C23:C31
    const QString calle = c.q.value(5).toString();

    // 2. The result row; with several, the last one stays in the sheet and gives the level.
    c = consultar(bd,
                  QStringLiteral("SELECT PolMantenc, Presupuesto, CostosUnitarios, SelloJunt,"
                                 " ReemplLosas, RepavHCV, SelloSuperf, Recapado, Bacheo, RepavAsf,"
                                 " ReferidoPol, AnoPol, BNA, BC, TIR"
                                 " FROM ResultProcesam WHERE idProyecto = ? ORDER BY rowid"),
                  {idProyecto}, QStringLiteral("el resultado del ") + proyecto);
    if (!c.error.isEmpty())
        return fallar(c.error);
    bool hayResultado = false;
    QString nivel;
    while (c.q.next()) {
        hayResultado = true;
        libro.escribir(celda("B37"), c.q.value(0));
        libro.escribir(celda("C37"), c.q.value(1));
        libro.escribir(celda("D37"), c.q.value(2));
        for (int i = 3; i <= 14; ++i)
            libro.escribir({37, 3 + i}, c.q.value(i)); // F37:Q37 (E37 is left alone)
        nivel = c.q.value(2).toString();
    }
    // A read cut short by an error is no end of rows: the sheet would show an earlier row.
    if (c.q.lastError().isValid())
        return fallar(QStringLiteral("No se pudo leer el resultado de la evaluación del %1: %2")
                          .arg(proyecto, c.q.lastError().text()));
    if (!hayResultado)
        return fallar(
            QStringLiteral("No se encontró el resultado de la evaluación del %1.").arg(proyecto));

    // 3. The survey record.
    c = consultar(bd,
                  QStringLiteral("SELECT idOficial, AnoInform, TipoPav,"
                                 " NoLosas, AnchoLosas, LargoLosas, GrieFisu, ReempLosas,"
                                 " EstadoSellos, baches, Grietas, Desprendim, Ahuellam, Rugosidad,"
                                 " VLfp, BUfp, C2Efp, \"C+2Efp\", VLpp, BUpp, C2Epp, \"C+2Epp\""
                                 " FROM InformacionTerreno WHERE idProyecto = ?"),
                  {idProyecto}, QStringLiteral("la información de terreno del ") + proyecto);
    if (!c.error.isEmpty())
        return fallar(c.error);
    if (!c.q.next())
        return fallar(
            QStringLiteral("No se encontró la información de terreno del %1.").arg(proyecto));
    const QString codigoComuna = c.q.value(0).toString();
    libro.escribir(celda("C41"), c.q.value(1));
    for (int i = 3; i <= 11; ++i)
        libro.escribir({44, 2 + i}, c.q.value(i)); // E44:M44
    // Rutting is an asphalt reading; a concrete sheet keeps the template's text.
    if (c.q.value(2).toString() == QLatin1String("ASFALTO"))
        libro.escribir(celda("N46"), c.q.value(12));
    libro.escribir(celda("O44"), c.q.value(13));
    for (int i = 14; i <= 21; ++i)
        libro.escribir({48, i - 9}, c.q.value(i)); // E48:L48

    // 4. The unit-cost set the evaluation used.
    const QString clave = claveCostos(nivel, codigoComuna);
    c = consultar(bd,
                  QStringLiteral("SELECT SellJuGr, ReemParLos, RehabHCV,"
                                 " SellAsf, Recapado, Bacheo, RehabAsf"
                                 " FROM CostosUnitarios WHERE idCodigoLocal = ?"),
                  {clave}, QStringLiteral("los costos unitarios del ") + proyecto);
    if (!c.error.isEmpty())
        return fallar(c.error);
    if (!c.q.next())
        return fallar(
            QStringLiteral("No se encontraron los costos unitarios %1 (nivel %2) con "
                           "que se evaluó el %3; pueden haberse borrado después de la "
                           "evaluación.")
                .arg(clave, nivel.isEmpty() ? QStringLiteral("sin indicar") : nivel, proyecto));
    for (int i = 0; i < 3; ++i)
        libro.escribir({53 + i, 8}, c.q.value(i)); // H53:H55
    for (int i = 3; i < 7; ++i)
        libro.escribir({50 + i, 13}, c.q.value(i)); // M53:M56
    c.q.finish();

    libro.proteger(kClaveHojas);
    const QString ruta = detalle::rutaSalida(
        carpeta, QStringLiteral("Ficha proyecto %1 %2").arg(idProyecto).arg(calle), momento,
        &r.error);
    if (ruta.isEmpty())
        return r;
    if (!libro.guardarComo(ruta))
        return fallar(libro.error());
    r.ruta = ruta;
    return r;
}

} // namespace plan
