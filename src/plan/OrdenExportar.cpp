/*
 * Runs the command-line export: the request's arguments are checked first (kind, commune or
 * project, year, output path and extension), then the template and the output against it, and only
 * then the database is read. A project sheet goes straight to exportarFichaComo. A programme first
 * gets its region, province and commune captions from the commune's code through leerAmbito, then
 * goes to exportarProgramaComo. informar turns either result into a message and an exit status.
 */
#include "plan/OrdenExportar.h"

#include "db/Consulta.h"
#include "plan/ExportarFicha.h"
#include "plan/ExportarPrograma.h"
#include "platform/Salidas.h"

#include <QDir>
#include <QRegularExpression>

namespace plan {

namespace {

// Exit statuses: refused is for data the database lacks (no such commune, nothing in the
// programme); cannot-run is for bad arguments, template, database or output.
enum : int { kBien = 0, kRechazada = 1, kNoPuede = 2 };

// The scope of a commune by its code, as the plan window shows it.
bool leerAmbito(const QString& codigo, const QSqlDatabase& bd, AmbitoPrograma& a, QString* error) {
    // The province key is the code's first three characters, and the region key is its first two
    // followed by "000". For example, code 13101 joins province 131 and region 13000. The LEFT
    // JOINs keep the commune when either is missing, leaving that caption empty.
    db::Consulta q(bd, QStringLiteral("SELECT g.NombreRegion, v.NombreProvincia, c.NombreComuna"
                                      " FROM Comunas c"
                                      " LEFT JOIN Provincias v"
                                      " ON v.idProvincia = substr(c.idOficial, 1, 3)"
                                      " LEFT JOIN Regiones g"
                                      " ON g.Codigo = substr(c.idOficial, 1, 2) || '000'"
                                      " WHERE c.idOficial = ?"));
    if (q.ejecutar({codigo}) && q.siguiente()) {
        a.region = q.valor(0).toString();
        a.provincia = q.valor(1).toString();
        a.comuna = q.valor(2).toString();
        return true;
    }
    *error = q.ok() ? QString()
                    : QStringLiteral("No se pudo leer la comuna %1 de la base de datos: %2")
                          .arg(codigo, q.error());
    return false;
}

// faltanDatos marks a programme with no project as refused; every other failed export counts as
// cannot-run.
int informar(const ResultadoExportacion& r, QTextStream& salida, QTextStream& errores) {
    if (!r.ok()) {
        errores << r.error << '\n';
        return r.faltanDatos ? kRechazada : kNoPuede;
    }
    salida << QStringLiteral("Libro escrito: %1").arg(QDir::toNativeSeparators(r.ruta)) << '\n';
    return kBien;
}

} // namespace

int exportarDesdeOrden(const PedidoExportacion& p, const platform::Reloj& reloj,
                       QTextStream& salida, QTextStream& errores, const QSqlDatabase& bd) {
    const auto no = [&errores](const QString& m) {
        errores << m << '\n';
        return kNoPuede;
    };
    // The arguments first, then the files, then what is stored.
    const bool programa = p.que == QLatin1String("programa");
    if (!programa && p.que != QLatin1String("ficha"))
        return no(QStringLiteral("Indique qué exportar: telpavidu exportar programa o telpavidu "
                                 "exportar ficha (se indicó «%1»).")
                      .arg(p.que));
    // Static, so each pattern is built once per process. For example, "2024" passes anoValido
    // while "2250" and "24" do not.
    static const QRegularExpression cinco(QStringLiteral("^[0-9]{5}$"));
    static const QRegularExpression anoValido(QStringLiteral("^(19|20|21)[0-9]{2}$"));
    qint64 id = 0;
    if (programa) {
        if (!p.proyecto.isEmpty())
            return no(QStringLiteral("--proyecto es una opción de telpavidu exportar ficha; el "
                                     "programa se elige con --comuna CODIGO."));
        if (p.comuna.isEmpty())
            return no(
                QStringLiteral("Indique la comuna: --comuna CODIGO (el código de 5 dígitos)"));
        if (!cinco.match(p.comuna).hasMatch())
            return no(QStringLiteral("El código de comuna tiene 5 dígitos (se indicó «%1»).")
                          .arg(p.comuna));
        if (!p.ano.isEmpty() && !anoValido.match(p.ano).hasMatch())
            return no(QStringLiteral("El año de postulación se escribe con 4 dígitos, entre "
                                     "1900 y 2199 (se indicó «%1»).")
                          .arg(p.ano));
    } else {
        if (!p.comuna.isEmpty() || !p.ano.isEmpty())
            return no(QStringLiteral("--comuna y --ano son opciones de telpavidu exportar "
                                     "programa; la ficha se elige con --proyecto N."));
        bool ok = false;
        id = p.proyecto.toLongLong(&ok);
        if (!ok || id < 1)
            return no(p.proyecto.isEmpty()
                          ? QStringLiteral("Indique el proyecto: --proyecto N")
                          : QStringLiteral("El número de proyecto debe ser un entero positivo "
                                           "(se indicó «%1»).")
                                .arg(p.proyecto));
    }
    if (p.salida.isEmpty())
        return no(QStringLiteral("Indique el libro a escribir: --salida ARCHIVO.xlsx"));
    // The output is vetted before the template is resolved, and again at the next check once the
    // template's path is known.
    if (const QString r = platform::rechazoSalida(p.salida); !r.isEmpty())
        return no(r);
    if (!p.salida.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return no(QStringLiteral("El libro de salida debe terminar en .xlsx: %1")
                      .arg(QDir::toNativeSeparators(p.salida)));
    QString error;
    const QString plantilla = detalle::rutaPlantilla(
        programa ? kPlantillaPrograma : kPlantillaFicha, p.plantilla, &error);
    if (plantilla.isEmpty())
        return no(error);
    if (const QString r = platform::rechazoSalida(p.salida, {plantilla}); !r.isEmpty())
        return no(r);
    // The clock is read once, after every argument check, and the same moment is passed on to the
    // export it chooses.
    const QDateTime momento = reloj.ahora();
    if (!programa)
        return informar(exportarFichaComo(id, p.salida, momento, bd, plantilla), salida, errores);

    AmbitoPrograma ambito;
    // The commune's name, not its code, is what the programme is later read by, so the scope is
    // read before anything is built.
    if (!leerAmbito(p.comuna, bd, ambito, &error)) {
        if (!error.isEmpty())
            return no(error);
        errores
            << QStringLiteral("No hay una comuna de código %1 en la base de datos.").arg(p.comuna)
            << '\n';
        return kRechazada;
    }
    // Without --ano, the clock's year is used. For example, a moment in 2025 gives "2025", and
    // armar then reads only that application year's programme, since the year is positive.
    ambito.ano = p.ano.isEmpty() ? QString::number(momento.date().year()) : p.ano;
    return informar(exportarProgramaComo(ambito, p.salida, momento, bd, plantilla), salida,
                    errores);
}

QString ayudaExportar() {
    return QStringLiteral(
        "Libros exportados: los mismos que la ventana \"Plan de Inversiones\", hechos con las\n"
        "plantillas PostulacionComunal.xlsx y FichaProyecto.xlsx. El programa comunal son los\n"
        "proyectos de la comuna guardados como incluidos (\"Guardar Programación\"), por razón\n"
        "beneficio-costo. La hoja queda protegida contra cambios accidentales con la clave\n"
        "KUMT. Si falla (comuna sin proyectos en el programa, proyecto inexistente, plantilla\n"
        "dañada, salida no escribible) no queda ningún archivo.\n");
}

} // namespace plan
