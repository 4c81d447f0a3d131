// Hostile files of up to about 10 MB taken in through the commands' own code ("telpavidu
// evaluar" for campaigns, "telpavidu indicadores importar" for the indicator table): each is
// refused by the bound it crosses, or read to the end within the bounds, in at most 5 s and
// 200 MB. The files are made first, in a temporary folder; each then runs in a child process
// of its own, so its peak memory (VmHWM) is its own.
// Usage: bench_lectores [case...]   (every case when none is named)

#include "Dobles.h"
#include "Medicion.h"
#include "ZipCrudo.h"
#include "app/Module1.h"
#include "evaluation/ColumnasEncuesta.h"
#include "evaluation/TablaIndicadores.h"
#include "formats/HojaXlsx.h"
#include "formats/LectorTabla.h"
#include "survey/Campana.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Compared with processor time, not wall-clock time, in `correrCaso`.
constexpr double kLimiteMs = 5000;
constexpr double kLimiteMb = 200;

// Chooses which command's code reads the file: the campaign evaluation or the indicator import.
enum class Entrada { Campana, Indicadores };

// One hostile file: `generar` builds its bytes in the parent process only, and the child checks
// the exit status against `estado` and searches the error stream for `esperado`.
struct Caso {
    const char* nombre;
    const char* descripcion;
    Entrada entrada;
    const char* archivo;
    int estado;           // the command's exit status
    const char* esperado; // a piece of what it prints on its error stream
    std::function<QByteArray()> generar;
};

// Reserves the whole result first, so the appends never reallocate; `veces` of 0 gives an empty
// array.
QByteArray repetir(const QByteArray& pieza, qint64 veces) {
    QByteArray r;
    r.reserve(qsizetype(pieza.size() * veces));
    for (qint64 i = 0; i < veces; ++i)
        r += pieza;
    return r;
}

// The campaign header as inline strings: the first row a campaign needs to be read on.
QByteArray filaEncabezado() {
    // One inline-string cell per survey column name, so the reader finds a valid header before
    // reaching the hostile content.
    QByteArray x = "<row r=\"1\">";
    for (const QString& n : evaluation::nombresColumnasEncuesta())
        x += "<c t=\"inlineStr\"><is><t>" + n.toUtf8() + "</t></is></c>";
    return x + "</row>";
}

// `textos` stays null for the cases whose workbook has no shared-strings part.
QByteArray libro(const pruebas::ParteZip& hoja, const pruebas::ParteZip* textos = nullptr) {
    return pruebas::zipCrudo(pruebas::libroCrudo(hoja, textos));
}

QByteArray hojaSimple(const QByteArray& filas) {
    return pruebas::inicioHoja() + filas + pruebas::finHoja();
}

// Letters a deflate stream cannot pack much: what a file of real text would weigh.
QByteArray letras(qint64 n, QRandomGenerator& azar) {
    // Each byte is an independent lowercase letter; the fixed seeds used by the callers make every
    // run produce the same file.
    QByteArray r(qsizetype(n), '\0');
    for (char& c : r)
        c = char('a' + azar.bounded(26));
    return r;
}

// Built once, on first use; the parent calls it to generate and run each case, and the child calls
// it only to find a case by name.
const QList<Caso>& casos() {
    static const QList<Caso> c{
        {"textos-vacios", "3,5 GB de textos compartidos vacíos en un .xlsx", Entrada::Campana,
         "vacios.xlsx", 2, "mide más de 256 MB sin comprimir",
         [] {
             // 200 000 entries of "<si/>" are 1 MB, repeated 3500 times: about 3.5 GB
             // uncompressed, refused by its size with exit status 2.
             const pruebas::ParteZip hoja = pruebas::parteZip("", hojaSimple(filaEncabezado()));
             const pruebas::ParteZip textos =
                 pruebas::parteRepetida("", pruebas::inicioTextos(), repetir("<si/>", 200'000),
                                        3500, pruebas::finTextos());
             return libro(hoja, &textos);
         }},
        {"textos-vacios-mentira", "6,7 GB de textos vacíos cuyo directorio dice 200 MB",
         Entrada::Campana, "mentira.xlsx", 2, "más de 1.000.000 de textos compartidos",
         [] {
             const pruebas::ParteZip hoja = pruebas::parteZip("", hojaSimple(filaEncabezado()));
             pruebas::ParteZip textos =
                 pruebas::parteRepetida("", pruebas::inicioTextos(), repetir("<si/>", 200'000),
                                        6700, pruebas::finTextos());
             // The declared size is overwritten with 200 MB, under the 256 MB bound. With 6700
             // repeats of 1 MB the read can only be stopped by the count of shared strings.
             textos.tamano = 200u * 1024u * 1024u;
             return libro(hoja, &textos);
         }},
        {"textos-distintos", "1.500.000 textos compartidos distintos", Entrada::Campana,
         "distintos.xlsx", 2, "más de 1.000.000 de textos compartidos",
         [] {
             // The 1 500 000 entries are distinct because multiplying by 7919 is one-to-one. The
             // product reaches about 1.19e10, past the range of `int`, hence `qint64`.
             QByteArray sst = pruebas::inicioTextos();
             // One piece at a time: a whole sum appended reserves exactly, copying it all.
             for (int i = 0; i < 1'500'000; ++i)
                 sst.append("<si><t>")
                     .append(QByteArray::number(qint64(i) * 7919, 36))
                     .append("</t></si>");
             sst += pruebas::finTextos();
             const pruebas::ParteZip hoja = pruebas::parteZip("", hojaSimple(filaEncabezado()));
             const pruebas::ParteZip textos = pruebas::parteZip("", sst);
             return libro(hoja, &textos);
         }},
        {"textos-largos", "17 millones de caracteres en textos compartidos", Entrada::Campana,
         "largos.xlsx", 2, "más de 16.000.000 de caracteres",
         [] {
             QRandomGenerator azar(7);
             QByteArray sst = pruebas::inicioTextos();
             // 520 entries of 32 767 letters are 17 038 840 characters, just over the 16 000 000
             // bound.
             for (int i = 0; i < 520; ++i)
                 sst.append("<si><t>").append(letras(32767, azar)).append("</t></si>");
             sst += pruebas::finTextos();
             const pruebas::ParteZip hoja = pruebas::parteZip("", hojaSimple(filaEncabezado()));
             const pruebas::ParteZip textos = pruebas::parteZip("", sst);
             return libro(hoja, &textos);
         }},
        {"textos-repetidos", "un texto de 32.767 caracteres nombrado por 9.600 celdas",
         Entrada::Campana, "repetidos.xlsx", 2, "más de 200.000.000 de caracteres de texto",
         [] {
             // Stored once, copied into every cell that names it: 1 048 544 characters a row.
             QRandomGenerator azar(5);
             const QByteArray sst = pruebas::inicioTextos() + "<si><t>" + letras(32767, azar) +
                                    "</t></si>" + pruebas::finTextos();
             // 32 cells naming entry 0 give 32 × 32 767 = 1 048 544 characters a row. Over 300
             // rows (9600 cells) that is 314 563 200 characters, past the 200 000 000 bound.
             const QByteArray fila = "<row>" + repetir("<c t=\"s\"><v>0</v></c>", 32) + "</row>";
             const pruebas::ParteZip hoja =
                 pruebas::parteZip("", hojaSimple(filaEncabezado() + repetir(fila, 300)));
             const pruebas::ParteZip textos = pruebas::parteZip("", sst);
             return libro(hoja, &textos);
         }},
        {"textos-foneticos", "256 MB de textos compartidos que no suman caracteres",
         Entrada::Campana, "foneticos.xlsx", 0, "0 tramos evaluados",
         [] {
             // Phonetic runs are skipped: every byte is parsed, no character is kept.
             const QByteArray si =
                 "<si><rPh sb=\"0\" eb=\"1\"><t>" + repetir("ab", 32'000) + "</t></rPh></si>";
             // The repeat count keeps the part just under `kMaximoParteTextos`, leaving 4096 bytes
             // for its start and end. With only a header row, the expected result is exit 0 and no
             // sections.
             const pruebas::ParteZip hoja = pruebas::parteZip("", hojaSimple(filaEncabezado()));
             const pruebas::ParteZip textos = pruebas::parteRepetida(
                 "", pruebas::inicioTextos(), repetir(si, 64),
                 std::uint32_t((formatos::HojaXlsx::kMaximoParteTextos - 4096) /
                               std::uint64_t(si.size() * 64)),
                 pruebas::finTextos());
             return libro(hoja, &textos);
         }},
        {"xfd", "1.048.575 filas con un valor en la columna XFD", Entrada::Campana, "xfd.xlsx", 1,
         "problemas más",
         [] {
             // Rows 2 up to `kMaximoFilas` each hold one number in the last column, XFD. The
             // expected exit status is 1, with the problem listing ending in a count.
             QByteArray filas = filaEncabezado();
             for (int r = 2; r <= formatos::LectorTabla::kMaximoFilas; ++r) {
                 const QByteArray n = QByteArray::number(r);
                 filas.append("<row r=\"").append(n).append("\"><c r=\"XFD").append(n);
                 filas.append("\"><v>").append(n).append("</v></c></row>");
             }
             return libro(pruebas::parteZip("", hojaSimple(filas)));
         }},
        {"hoja-vacia", "50.000.000 de etiquetas de celdas vacías (200 MB)", Entrada::Campana,
         "hoja-vacia.xlsx", 0, "0 tramos evaluados",
         [] {
             // Just under the bound of tags: every one parsed and walked.
             const QByteArray fila = "<row>" + repetir("<c/>", 16384) + "</row>";
             // Each row is 16 384 "<c/>" tags plus its own open and close tags, 16 386 in all.
             // Dividing the tag bound less 1000 by that keeps the whole sheet, header included,
             // under `kMaximoEtiquetas`.
             return libro(pruebas::parteRepetida(
                 "", pruebas::inicioHoja() + filaEncabezado(), fila,
                 std::uint32_t((formatos::HojaXlsx::kMaximoEtiquetas - 1000) / 16386),
                 pruebas::finHoja()));
         }},
        {"hoja-numeros", "50.000.000 de etiquetas de filas de 60 números", Entrada::Campana,
         "numeros.xlsx", 1, "problemas más",
         [] {
             // Twice the cells of the largest campaign (100 000 rows by 60 columns), each
             // converted and each looked at by the campaign.
             const QByteArray fila = "<row>" + repetir("<c><v>1.5</v></c>", 60) + "</row>";
             // A row has 2 row tags plus 60 cells of 4 tags each (c and v, open and close), 242
             // tags. The repeated piece is 16 rows, hence the divisor 242 × 16.
             return libro(pruebas::parteRepetida(
                 "", pruebas::inicioHoja() + filaEncabezado(), repetir(fila, 16),
                 std::uint32_t((formatos::HojaXlsx::kMaximoEtiquetas - 1000) / (242 * 16)),
                 pruebas::finHoja()));
         }},
        {"hoja-etiquetas", "512 MB de etiquetas vacías en las filas", Entrada::Campana,
         "etiquetas.xlsx", 2, "más de 50.000.000 de etiquetas XML",
         [] {
             // The size, not the tag count, sets the repeats: bytes stay just under `kMaximoHoja`.
             // At 4098 tags a row, the tag bound is crossed first and the file is refused with
             // status 2.
             const QByteArray fila = "<row>" + repetir("<x/>", 4096) + "</row>";
             return libro(pruebas::parteRepetida(
                 "", pruebas::inicioHoja() + filaEncabezado(), repetir(fila, 64),
                 std::uint32_t((formatos::HojaXlsx::kMaximoHoja - 4096) /
                               std::uint64_t(fila.size() * 64)),
                 pruebas::finHoja()));
         }},
        {"texto-linea", "10 MB de texto en una línea", Entrada::Campana, "linea.csv", 2,
         "tiene más de 1.048.576 caracteres",
         [] {
             // A valid header line, then 10 000 000 letters with no line break, longer than the 1
             // 048 576-character line bound.
             QRandomGenerator azar(3);
             return evaluation::nombresColumnasEncuesta().join(u';').toUtf8() + "\n" +
                    letras(10'000'000, azar);
         }},
        {"texto-en-blanco", "5.000.000 de líneas en blanco (10 MB)", Entrada::Campana, "blanco.csv",
         2, "más de 1.048.576 filas",
         [] {
             // 5 000 000 CRLF pairs are 10 MB of empty lines, more than the 1 048 576-row bound,
             // so exit status 2 is expected.
             return evaluation::nombresColumnasEncuesta().join(u';').toUtf8() + "\r\n" +
                    repetir("\r\n", 5'000'000);
         }},
        {"indicadores", "tabla de indicadores con 1.000.000 de problemas", Entrada::Indicadores,
         "indicadores.csv", 1, "y 999.800 problemas más",
         [] {
             // Four problems a line (policy, typical case, BNA and B/C), and the 468 rows of
             // a complete table missing: 1 000 000 in all.
             return "NomPolitica;idCasoTipico;IdenticoCT;AnoPolitica;BNA;BC;TIR\n" +
                    repetir("X;1;;;a;b;\n", (1'000'000 - 468) / 4);
         }},
    };
    return c;
}

// Processor time scaled by 1e3, to compare with the millisecond limit.
double cpu() {
    return procesador() * 1e3;
}

// Returns the first number after `campo` on its line of /proc/self/status, the kB value. It
// returns 0 when the file cannot be opened or the field is absent.
double kilobytes(const char* campo) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo))
            return l.mid(qsizetype(std::strlen(campo))).trimmed().split(' ').first().toDouble();
    return 0;
}

// Runs in the child process: a fresh database in its own temporary folder, then one command on
// `archivo`. VmHWM is the peak since the process started, so `antes` records what was already
// reached before the command.
int correrCaso(const Caso& c, const QString& archivo) {
    QTemporaryDir dir;
    if (!Module1::abrir(dir.filePath(QStringLiteral("b.sqlite"))).ok)
        qFatal("base");
    const double antes = kilobytes("VmHWM:") / 1024.0;
    platform::RelojFijo reloj(QDateTime::currentDateTime());
    QString salida, errores;
    // Output and errors go into strings, not the terminal, so they can be searched once the
    // command returns.
    QTextStream out(&salida), err(&errores);
    QElapsedTimer t;
    t.start();
    const double cpuAntes = cpu();
    // Campaign results are written to a CSV in the temporary folder, which is discarded with it.
    const int estado =
        c.entrada == Entrada::Campana
            ? campana::evaluarCampana({archivo, dir.filePath(QStringLiteral("s.csv")), false},
                                      reloj, out, err, Module1::conexion())
            : evaluation::ordenIndicadores(QStringLiteral("importar"), archivo, {}, reloj, out, err,
                                           Module1::conexion());
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double msCpu = cpu() - cpuAntes;
    // `QTextStream` buffers its writes, so it is flushed before `errores` is read.
    err.flush();
    const double mb = kilobytes("VmHWM:") / 1024.0;
    Module1::cerrar();
    // A refusal comes first, before the problems found until then; problems end in a count.
    const QStringList lineas = errores.trimmed().split(QLatin1Char('\n'));
    // `trimmed` drops the final newline, so the last element is a real line and not an empty one.
    const QString ultima = estado == 2 ? lineas.first() : lineas.last();
    // Both the exit status and the expected text must match; one without the other is reported as
    // a mismatch.
    const bool bien = estado == c.estado && errores.contains(QString::fromUtf8(c.esperado));
    // The time bound uses processor time; the wall-clock time is only printed.
    const bool cumple = bien && msCpu <= kLimiteMs && mb <= kLimiteMb;
    std::printf("%-22s %7.1f MB  %7.0f ms %7.0f ms  %6.1f MB (%4.1f antes)  %s\n", c.nombre,
                double(QFileInfo(archivo).size()) / 1e6, msCpu, ms, mb, antes,
                cumple ? "cumple" : "NO CUMPLE");
    std::printf("    %s\n    → %s\n", c.descripcion, qUtf8Printable(ultima.left(150)));
    if (!bien)
        std::printf("    estado %d (se esperaba %d y «%s»)\n", estado, c.estado, c.esperado);
    std::fflush(stdout);
    // A nonzero return is what the parent counts as a failed case.
    return cumple ? 0 : 1;
}

} // namespace

// Two modes: "--caso name file" runs one case in this process and returns 2 for an unknown name.
// Otherwise the program generates and launches the cases, each in a child process.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("--caso")) {
        for (const Caso& c : casos())
            if (args.at(1) == QLatin1String(c.nombre))
                return correrCaso(c, args.at(2));
        return 2;
    }
    QTemporaryDir dir;
    std::printf("Archivos hostiles, cada uno en un proceso propio; límites %.0f ms de procesador "
                "y %.0f MB.\n%-22s %10s  %10s %10s  %s\n",
                kLimiteMs, kLimiteMb, "caso", "archivo", "procesador", "reloj",
                "memoria máxima (VmHWM)");
    int fallas = 0;
    // Named arguments pick cases; a name matching no case is skipped without notice.
    for (const Caso& c : casos()) {
        if (!args.isEmpty() && !args.contains(QLatin1String(c.nombre)))
            continue;
        const QString archivo = dir.filePath(QLatin1String(c.archivo));
        {
            QFile f(archivo);
            const QByteArray datos = c.generar();
            if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size())
                qFatal("no se pudo escribir %s", c.archivo);
        }
        QProcess hijo;
        hijo.setProcessChannelMode(QProcess::ForwardedChannels);
        // The child is this same executable in "--caso" mode.
        hijo.start(app.applicationFilePath(),
                   {QStringLiteral("--caso"), QLatin1String(c.nombre), archivo});
        // A wait that fails, a crash or any nonzero exit code counts as one failure.
        if (!hijo.waitForFinished(-1) || hijo.exitStatus() != QProcess::NormalExit ||
            hijo.exitCode() != 0)
            ++fallas;
        // Removed after each case, so the temporary folder never holds more than one hostile file.
        QFile::remove(archivo);
    }
    return fallas == 0 ? 0 : 1;
}
