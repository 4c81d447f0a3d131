/*
 * Backs the red and historial commands. Both check the output path first, then share one commune
 * lookup that validates the five-digit code, reads the name and loads inspections through a reader
 * passed as a function pointer. Either command stops with status 1 or 2 and a message on errores.
 * red computes the yearly network state and writes it as CSV or workbook; historial writes every
 * inspection, to standard output when no file is given. The three status constants keep 0, 1 and 2
 * meaning the same in both commands.
 */
#include "plan/ComandoRed.h"

#include "db/Consulta.h"
#include "plan/RedAnual.h"
#include "platform/Salidas.h"
#include "survey/SalidaCampana.h"

#include <QDir>
#include <QRegularExpression>

namespace plan {

namespace {

constexpr int kBien = 0;
constexpr int kRechazada = 1;
constexpr int kNoPuede = 2;

// The commune's name, or 1/2 with the message written.
int leerComuna(const QString& codigo, QString& nombre, QTextStream& errores,
               const QSqlDatabase& bd) {
    // A malformed code counts as cannot run (2), unlike a well-formed code with no commune, which
    // is refused (1).
    static const QRegularExpression cinco(QStringLiteral("^[0-9]{5}$"));
    if (!cinco.match(codigo).hasMatch()) {
        errores << QStringLiteral("El código de comuna tiene 5 dígitos (se indicó «%1»).\n")
                       .arg(codigo);
        return kNoPuede;
    }
    // hay is false both on failure and when nothing matches; ok() tells which.
    db::Consulta q(bd, QStringLiteral("SELECT NombreComuna FROM Comunas WHERE idOficial = ?"));
    const bool hay = q.ejecutar({codigo}) && q.siguiente();
    if (!q.ok()) {
        errores << QStringLiteral("No se pudo leer la base de datos: %1\n").arg(q.error());
        return kNoPuede;
    }
    if (!hay) {
        errores << QStringLiteral("No hay una comuna con el código «%1».\n").arg(codigo);
        return kRechazada;
    }
    // nombre is assigned only on success, so callers must not rely on it after a non-zero return.
    nombre = q.valor(0).toString();
    return kBien;
}

// The commune's name and inspections, or 1/2 with the message written.
int leerInspecciones(const QString& codigo, QString& nombre, QList<red::Inspeccion>& filas,
                     Lectura<red::Inspeccion> (*leer)(const QString&, const QSqlDatabase&),
                     QTextStream& errores, const QSqlDatabase& bd) {
    // The commune is checked first, so a bad code never reaches the reader, which is leerParaRed
    // for red and leerInspecciones for historial.
    if (const int r = leerComuna(codigo, nombre, errores, bd); r != kBien)
        return r;
    Lectura<red::Inspeccion> l = leer(codigo, bd);
    if (!l.ok()) {
        errores << l.error << '\n';
        return kNoPuede;
    }
    // An empty reading is refused, so red::calcular and the writers never receive an empty list.
    if (l.filas.isEmpty()) {
        errores << QStringLiteral("La comuna %1 (%2) no tiene inspecciones guardadas.\n")
                       .arg(nombre, codigo);
        return kRechazada;
    }
    // filas is moved in only on success; on any other return it keeps what the caller passed.
    filas = std::move(l.filas);
    return kBien;
}

} // namespace

QString comprobarSalidaRed(const QString& ruta, bool obligatoria) {
    // An empty path is a refusal only when obligatoria is true; historial passes false so that
    // standard output can be used.
    if (ruta.isEmpty())
        return obligatoria ? QStringLiteral("Indique el archivo a escribir: --salida "
                                            "ARCHIVO.xlsx o ARCHIVO.csv")
                           : QString();
    // The extension test ignores case, so "RED.XLSX" passes. Only then is the path given to
    // platform::rechazoSalida, whose empty answer means it may be written.
    if (!ruta.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) &&
        !ruta.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return QStringLiteral("El archivo de salida debe terminar en .xlsx o .csv: %1")
            .arg(QDir::toNativeSeparators(ruta));
    return platform::rechazoSalida(ruta);
}

int ordenRed(const OpcionesRed& o, const platform::Reloj& reloj, QTextStream& salida,
             QTextStream& errores, const QSqlDatabase& bd) {
    // The output is checked before the year and the database, so a bad path fails with 2 without
    // any reading.
    if (const QString r = comprobarSalidaRed(o.salida, true); !r.isEmpty()) {
        errores << r << '\n';
        return kNoPuede;
    }
    int ano = 0;
    if (!o.ano.isEmpty()) {
        // The pattern admits four-digit years beginning with 19, 20 or 21, that is 1900 to 2199.
        // ano stays 0 when --ano is empty, which means every year.
        static const QRegularExpression anoValido(QStringLiteral("^(19|20|21)[0-9]{2}$"));
        if (!anoValido.match(o.ano).hasMatch()) {
            errores << QStringLiteral("El año de postulación se escribe con 4 dígitos, entre "
                                      "1900 y 2199 (se indicó «%1»).\n")
                           .arg(o.ano);
            return kNoPuede;
        }
        ano = o.ano.toInt();
    }
    QString nombre;
    QList<red::Inspeccion> filas;
    if (const int r = leerInspecciones(o.comuna, nombre, filas, &red::leerParaRed, errores, bd);
        r != kBien)
        return r;
    const red::EstadoRed estado = red::calcular(std::move(filas));
    // A requested year must be one the computed state holds; the message lists the years it does
    // have, for example "tiene de 2024, 2025".
    if (ano != 0 && !estado.ano(ano)) {
        QStringList anos;
        for (const red::EstadoAno& a : estado.anos)
            anos << QString::number(a.ano);
        errores << QStringLiteral("La comuna %1 no tiene inspecciones del año %2; tiene de %3.\n")
                       .arg(nombre)
                       .arg(ano)
                       .arg(anos.join(QStringLiteral(", ")));
        return kRechazada;
    }
    QString error;
    // The destination is taken only after the state is computed. When it is refused, error holds
    // the reason and nothing is written.
    const std::optional<platform::SalidaPermitida> permitida =
        platform::permitirSalida(o.salida, {}, &error);
    // escribirCsvOLibro receives both a builder of the CSV text and a filler of the workbook, each
    // capturing estado, nombre and ano by reference; the workbook also gets today's date from
    // reloj.
    if (permitida)
        error = red::escribirCsvOLibro(
            *permitida, [&] { return red::textoCsvRed(estado, ano); },
            [&](formatos::LibroXlsx& libro) {
                red::llenarLibroRed(libro, estado, nombre, ano, reloj.hoy());
            });
    if (!error.isEmpty()) {
        errores << error << '\n';
        return kNoPuede;
    }
    // The confirmation goes to salida because the data itself went to the file.
    salida << QStringLiteral("Estado de la red de %1 escrito en %2.\n")
                  .arg(nombre, QDir::toNativeSeparators(o.salida));
    return kBien;
}

int ordenHistorial(const OpcionesRed& o, QTextStream& salida, QTextStream& errores,
                   const QSqlDatabase& bd) {
    if (const QString r = comprobarSalidaRed(o.salida, false); !r.isEmpty()) {
        errores << r << '\n';
        return kNoPuede;
    }
    QString nombre;
    QList<red::Inspeccion> filas;
    if (const int r =
            leerInspecciones(o.comuna, nombre, filas, &red::leerInspecciones, errores, bd);
        r != kBien)
        return r;
    QString error;
    // With no file, the CSV goes through SalidaCampana onto the given stream and all four steps
    // run in a row. The first failing step stops the rest and supplies the error, and no
    // confirmation line is printed because the stream holds the data.
    if (o.salida.isEmpty()) {
        campana::SalidaCampana destino(std::nullopt, salida);
        if (!destino.abrir() || !destino.escribir(red::textoCsvInspecciones(filas)) ||
            !destino.completar() || !destino.publicar())
            error = destino.error();
    } else if (const std::optional<platform::SalidaPermitida> permitida =
                   platform::permitirSalida(o.salida, {}, &error)) {
        // The workbook title is a fixed heading followed by the commune's name in capitals.
        error = red::escribirCsvOLibro(
            *permitida, [&] { return red::textoCsvInspecciones(filas); },
            [&](formatos::LibroXlsx& libro) {
                red::llenarLibroInspecciones(
                    libro, filas,
                    QStringLiteral("INSPECCIONES DE LA RED VIAL %1").arg(nombre.toUpper()));
            });
        // The count line is printed only when the file was written.
        if (error.isEmpty())
            salida << QStringLiteral("%1 inspecciones de %2 escritas en %3.\n")
                          .arg(filas.size())
                          .arg(nombre, QDir::toNativeSeparators(o.salida));
    }
    if (!error.isEmpty()) {
        errores << error << '\n';
        return kNoPuede;
    }
    return kBien;
}

QString ayudaRed() {
    return QStringLiteral(
        "Estado de la red (red): cada tramo de la comuna con su última inspección hasta cada año\n"
        "de postulación; tramos, largo (m) y área (m²) por pavimento, por clase de condición del\n"
        "índice P (Muy malo, menor que 1,5; Malo, 1,5 a 2,0; Regular, 2,0 a 2,5; Bueno, 2,5 a\n"
        "3,0; Muy bueno, 3,0 o más) y por acción, con su porcentaje del largo; las UF\n"
        "programadas y las pendientes sin programar de los proyectos del año; las obras\n"
        "ejecutadas en el año y su costo real. El libro .xlsx trae el año elegido (--ano; por\n"
        "omisión el último) y los años lado a lado; el .csv, una línea por parte y año:\n"
        "Ano;Grupo;Nombre;Tramos;Largo;Area;Porcentaje;UF.\n"
        "  telpavidu red --comuna 13101 --ano 2027 --salida red.xlsx\n"
        "historial: cada inspección de la comuna con su tramo, por tramo y fecha, en CSV por la\n"
        "salida estándar o en --salida ARCHIVO (.csv o .xlsx).\n");
}

} // namespace plan
