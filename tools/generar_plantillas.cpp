// Builds the workbook templates templates/FichaProyecto.xlsx and
// templates/PostulacionComunal.xlsx from their readable sources in templates/fuente/, through
// the formats layer's writer of new workbooks (formatos::LibroXlsx).
//
// Usage: generar_plantillas             (writes both templates)
//        generar_plantillas SOURCE OUT  (one template)
//
// The output is reproducible (LibroXlsx fixes the creation time and the archive's times), so
// a CTest case can check that the committed templates are what their sources give. They are
// committed, so building the program never needs this tool.
//
// Source syntax (one item a line, '#' starts a comment line):
//   hoja NAME            starts a worksheet; the items below belong to it. The first
//                        sheet is the one the export fills and the one that opens.
//   apaisada | vertical  orientation of the Carta page (paper size 1); every sheet is
//                        fitted to one page wide and as many pages tall as it needs
//   margenes L R T B H F page margins and header/footer distances, in centimetres
//   encabezado TEXT      page header, footer: the spreadsheet's codes (&L &C &R for the
//   pie TEXT             thirds, &P page, &N pages, &9 type size); the export fills
//                        {comuna} and {fecha}
//   repetir 13:14        rows printed again at the top of every page
//   area A1:G80          print area
//   ocultar 33:57        hidden rows
//   nombre NAME $58:$66  a name for rows of this sheet, read by the export
//   ancho COL WIDTH      column width in characters as the file stores it (spreadsheet
//                        programs show about 0,7 less: the cell's padding)
//   alto ROW HEIGHT      row height in points
//   columna COL STYLE    style that new cells of the column take
//   unir A1:B2           merged area
//   CELL STYLE [TEXT]    a styled cell; TEXT becomes a shared string. Put TEXT in
//                        double quotes to keep blanks at its ends. TEXT starting with
//                        '=' is a formula (English names, ',' separators).
// Every sheet shows no grid lines on screen.

#include "formats/LibroXlsx.h"
#include "platform/Salidas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using formatos::Celda;
using formatos::LibroXlsx;
using Formato = LibroXlsx::Formato;
using H = Formato::Horizontal;
using V = Formato::Vertical;

constexpr double kCentimetrosPorPulgada = 2.54;
// The columns' style when a column has a style and no width: Excel's default column.
constexpr double kAnchoPredeterminado = 9.140625;

enum Fuente { kNormal, kNegrita, kNegrita14, kCursiva };
constexpr int kGris = 0xD9D9D9, kGrisClaro = 0xF2F2F2;
constexpr unsigned kCaja = formatos::bordes::Izquierdo | formatos::bordes::Derecho |
                           formatos::bordes::Superior | formatos::bordes::Inferior;
constexpr unsigned kLinea = formatos::bordes::Inferior; // a line below, to write or sign on

// Nothing below 11 points: fitted to the page width, the sheets print at about three quarters
// of their size and must stay legible. Column styles carry no borders: a column's style shows
// on every empty cell of the column.
struct Estilo {
    const char* nombre;
    int numero;         // built-in number format: 2 0.00, 3 #,##0, 4 #,##0.00
    const char* codigo; // or a code of its own
    Fuente fuente;
    int relleno;
    unsigned bordes;
    H horizontal;
    V vertical;
    bool ajustar;
    bool girar = false; // the text written upwards
    bool libre = false; // editable on a protected sheet
};

// clang-format off
const Estilo kEstilos[] = {
    {"normal",              0, "",        kNormal,    -1,         0,      H::General,   V::Inferior, false},
    {"titulo",              0, "",        kNegrita14, -1,         0,      H::General,   V::Centro,   false},
    {"seccion",             0, "",        kNegrita,   kGrisClaro, 0,      H::General,   V::Inferior, false},
    {"etiqueta",            0, "",        kNormal,    -1,         0,      H::General,   V::Centro,   false},
    {"etiqueta_caja",       0, "",        kNormal,    -1,         kCaja,  H::Izquierda, V::Centro,   true},
    {"nota",                0, "",        kCursiva,   -1,         0,      H::General,   V::Inferior, false},
    {"grupo",               0, "",        kNegrita,   kGrisClaro, kCaja,  H::Centro,    V::Centro,   false},
    {"encabezado",          0, "",        kNegrita,   kGris,      kCaja,  H::Centro,    V::Centro,   true},
    {"encabezado_vertical", 0, "",        kNegrita,   kGris,      kCaja,  H::Centro,    V::Centro,   true, true},
    {"valor_texto",         0, "",        kNormal,    -1,         kCaja,  H::Izquierda, V::Centro,   true},
    {"valor_centro",        0, "",        kNormal,    -1,         kCaja,  H::Centro,    V::Centro,   true},
    {"valor_general",       0, "",        kNormal,    -1,         kCaja,  H::Derecha,   V::Centro,   false},
    {"valor_entero",        3, "",        kNormal,    -1,         kCaja,  H::General,   V::Centro,   false},
    {"valor_dec1",          0, "#,##0.0", kNormal,    -1,         kCaja,  H::General,   V::Centro,   false},
    {"valor_dec2",          4, "",        kNormal,    -1,         kCaja,  H::General,   V::Centro,   false},
    {"valor_bc",            2, "",        kNormal,    -1,         kCaja,  H::General,   V::Centro,   false},
    {"valor_tir",           0, "0.0",     kNormal,    -1,         kCaja,  H::General,   V::Centro,   false},
    {"col_numero",          0, "",        kNormal,    -1,         0,      H::Centro,    V::Centro,   false},
    {"col_texto",           0, "",        kNormal,    -1,         0,      H::General,   V::Centro,   true},
    {"col_entero",          3, "",        kNormal,    -1,         0,      H::General,   V::Centro,   false},
    {"col_bc",              2, "",        kNormal,    -1,         0,      H::General,   V::Centro,   false},
    {"col_tir",             0, "0.0",     kNormal,    -1,         0,      H::General,   V::Centro,   false},
    {"total_rotulo",        0, "",        kNegrita,   -1,         0,      H::General,   V::Centro,   false},
    {"total_valor",         3, "",        kNegrita,   -1,         0,      H::General,   V::Centro,   false},
    {"firma_rotulo",        0, "",        kNormal,    -1,         0,      H::Derecha,   V::Inferior, false},
    {"firma_linea",         0, "",        kNormal,    -1,         kLinea, H::Izquierda, V::Inferior, false, false, true},
    {"instruccion",         0, "",        kNormal,    -1,         0,      H::Izquierda, V::Superior, true},
};
// clang-format on

Formato formatoDe(const Estilo& e) {
    Formato f;
    f.negrita = e.fuente == kNegrita || e.fuente == kNegrita14;
    f.cursiva = e.fuente == kCursiva;
    f.tamano = e.fuente == kNegrita14 ? 14 : 11;
    f.relleno = e.relleno;
    f.bordes = e.bordes;
    f.numero = e.numero;
    f.codigo = QString::fromLatin1(e.codigo);
    f.horizontal = e.horizontal;
    f.vertical = e.vertical;
    f.ajustar = e.ajustar;
    f.girar = e.girar;
    f.libre = e.libre;
    return f;
}

const Estilo* estiloLlamado(const QString& nombre) {
    for (const Estilo& e : kEstilos)
        if (nombre == QLatin1String(e.nombre))
            return &e;
    throw std::runtime_error("estilo desconocido " + nombre.toStdString());
}

struct CeldaFuente {
    const Estilo* estilo;
    std::optional<QString> texto;
};

struct HojaFuente {
    QString nombre;
    LibroXlsx::Pagina pagina;
    std::set<int> ocultas;
    std::vector<std::pair<QString, std::pair<int, int>>> nombres;
    std::map<int, double> anchos, altos;
    std::map<int, const Estilo*> estiloColumna;
    std::vector<std::pair<Celda, Celda>> uniones;
    std::map<std::pair<int, int>, CeldaFuente> celdas;
};

int columnaDe(const QString& letras) {
    static const QRegularExpression patron(QStringLiteral("^[A-Z]{1,3}$"));
    if (!patron.match(letras).hasMatch())
        throw std::runtime_error("columna no válida: " + letras.toStdString());
    return formatos::celda((letras + QStringLiteral("1")).toLatin1().constData()).columna;
}

Celda celdaDe(const QString& ref) {
    static const QRegularExpression patron(QStringLiteral("^[A-Z]{1,3}[0-9]+$"));
    const Celda c = formatos::celda(ref.toLatin1().constData());
    if (!patron.match(ref).hasMatch() || !c.valida())
        throw std::runtime_error("celda no válida: " + ref.toStdString());
    return c;
}

std::pair<Celda, Celda> rangoDe(const QString& texto) {
    const QStringList extremos = texto.split(u':');
    if (extremos.size() != 2)
        throw std::runtime_error("rango no válido: " + texto.toStdString());
    return {celdaDe(extremos[0]), celdaDe(extremos[1])};
}

std::pair<int, int> filasDe(const QString& texto) {
    const QStringList extremos = texto.split(u':');
    bool ok1 = false, ok2 = false;
    const int a = extremos.value(0).toInt(&ok1);
    const int b = extremos.value(1).toInt(&ok2);
    if (extremos.size() != 2 || !ok1 || !ok2 || a < 1 || b < a)
        throw std::runtime_error("filas no válidas: " + texto.toStdString());
    return {a, b};
}

// Left, right, top, bottom, header and footer, in centimetres, of a sheet without margenes.
constexpr std::array<double, 6> kMargenes = {2.5, 1.5, 2.0, 2.0, 0.8, 0.8};

// Centimetres to the inches the file stores, to the ten-thousandth.
double pulgadas(double cm) {
    return std::round(cm / kCentimetrosPorPulgada * 10000) / 10000;
}

void ponerMargenes(LibroXlsx::Pagina& p, const std::array<double, 6>& cm) {
    p.izquierdo = pulgadas(cm[0]);
    p.derecho = pulgadas(cm[1]);
    p.superior = pulgadas(cm[2]);
    p.inferior = pulgadas(cm[3]);
    p.margenEncabezado = pulgadas(cm[4]);
    p.margenPie = pulgadas(cm[5]);
}

// "$58:$66" -> {58, 66}.
std::pair<int, int> filasDeNombre(const QString& texto) {
    return filasDe(QString(texto).remove(u'$'));
}

double medida(const QString& texto) {
    bool ok = false;
    const double v = texto.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        throw std::runtime_error("medida no válida: " + texto.toStdString());
    return v;
}

// The line cut at blanks into at most `n` parts; the last keeps the rest of the line, with
// its own blanks.
QStringList partes(const QString& linea, int n) {
    QStringList p;
    qsizetype i = 0;
    while (p.size() < n - 1) {
        while (i < linea.size() && linea[i].isSpace())
            ++i;
        if (i == linea.size())
            return p;
        const qsizetype inicio = i;
        while (i < linea.size() && !linea[i].isSpace())
            ++i;
        p << linea.mid(inicio, i - inicio);
    }
    while (i < linea.size() && linea[i].isSpace())
        ++i;
    if (i < linea.size())
        p << linea.mid(i);
    return p;
}

QString resto(const QString& linea) {
    const QStringList p = partes(linea, 2);
    if (p.size() < 2)
        throw std::runtime_error("falta el texto de " + p.value(0).toStdString());
    return p[1].trimmed();
}

void leerLinea(const QString& linea, std::vector<HojaFuente>& hojas) {
    const QStringList p = partes(linea, 3);
    const QString clave = p[0];
    const auto parte = [&](int i) {
        if (i >= p.size())
            throw std::runtime_error("faltan datos en la línea " + clave.toStdString());
        return p[i];
    };
    if (clave == QLatin1String("hoja")) {
        HojaFuente h;
        h.nombre = resto(linea);
        h.pagina.papel = 1; // Carta
        h.pagina.paginasAncho = 1;
        ponerMargenes(h.pagina, kMargenes);
        hojas.push_back(h);
        return;
    }
    if (hojas.empty())
        throw std::runtime_error("falta la línea hoja antes de " + clave.toStdString());
    HojaFuente& h = hojas.back();
    if (clave == QLatin1String("apaisada") || clave == QLatin1String("vertical")) {
        h.pagina.apaisada = clave == QLatin1String("apaisada");
    } else if (clave == QLatin1String("margenes")) {
        static const QRegularExpression blancos(QStringLiteral("\\s+"));
        const QStringList v = linea.split(blancos, Qt::SkipEmptyParts).mid(1);
        if (v.size() != 6)
            throw std::runtime_error("margenes lleva seis medidas");
        std::array<double, 6> cm;
        for (std::size_t i = 0; i < cm.size(); ++i)
            cm[i] = medida(v[qsizetype(i)]);
        ponerMargenes(h.pagina, cm);
    } else if (clave == QLatin1String("encabezado")) {
        h.pagina.encabezado = resto(linea);
    } else if (clave == QLatin1String("pie")) {
        h.pagina.pie = resto(linea);
    } else if (clave == QLatin1String("repetir")) {
        std::tie(h.pagina.repetirDesde, h.pagina.repetirHasta) = filasDe(parte(1));
    } else if (clave == QLatin1String("area")) {
        std::tie(h.pagina.areaDesde, h.pagina.areaHasta) = rangoDe(parte(1));
    } else if (clave == QLatin1String("ocultar")) {
        const auto [a, b] = filasDe(parte(1));
        for (int f = a; f <= b; ++f)
            h.ocultas.insert(f);
    } else if (clave == QLatin1String("nombre")) {
        h.nombres.push_back({parte(1), filasDeNombre(parte(2).trimmed())});
    } else if (clave == QLatin1String("ancho")) {
        h.anchos[columnaDe(parte(1))] = medida(parte(2));
    } else if (clave == QLatin1String("alto")) {
        h.altos[celdaDe(QStringLiteral("A") + parte(1)).fila] = medida(parte(2));
    } else if (clave == QLatin1String("columna")) {
        h.estiloColumna[columnaDe(parte(1))] = estiloLlamado(parte(2).trimmed());
    } else if (clave == QLatin1String("unir")) {
        const auto [desde, hasta] = rangoDe(parte(1));
        if (desde == hasta) // a spreadsheet cannot merge one cell
            throw std::runtime_error("unir lleva más de una celda");
        h.uniones.push_back({desde, hasta});
    } else {
        const Celda c = celdaDe(clave);
        CeldaFuente celda{estiloLlamado(parte(1)), std::nullopt};
        if (p.size() > 2) {
            QString texto = p[2].trimmed();
            if (texto.startsWith(u'"')) {
                const qsizetype fin = texto.lastIndexOf(u'"');
                if (fin < 1)
                    throw std::runtime_error("falta la comilla que cierra el texto");
                texto = texto.mid(1, fin - 1);
            }
            celda.texto = texto;
        }
        if (!h.celdas.emplace(std::pair{c.fila, c.columna}, celda).second)
            throw std::runtime_error("celda repetida " + clave.toStdString());
    }
}

// The sheets of a source; false + *error ("ruta:línea: causa") when it cannot be read.
bool leerFuente(const QString& ruta, std::vector<HojaFuente>& hojas, QString* error) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: no se puede leer").arg(ruta);
        return false;
    }
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QString& linea = lineas[i];
        if (linea.trimmed().isEmpty() || linea.trimmed().startsWith(u'#'))
            continue;
        try {
            leerLinea(linea, hojas);
        } catch (const std::runtime_error& e) {
            *error = QStringLiteral("%1:%2: %3")
                         .arg(ruta)
                         .arg(i + 1)
                         .arg(QString::fromStdString(e.what()));
            return false;
        }
    }
    if (hojas.empty()) {
        *error = QStringLiteral("%1: no define ninguna hoja").arg(ruta);
        return false;
    }
    return true;
}

LibroXlsx armarLibro(const std::vector<HojaFuente>& hojas) {
    LibroXlsx libro;
    std::map<const Estilo*, int> formatos;
    for (const Estilo& e : kEstilos)
        formatos[&e] = libro.agregarFormato(formatoDe(e));
    for (const HojaFuente& h : hojas) {
        const int n = libro.agregarHoja(h.nombre);
        libro.sinCuadricula(n);
        libro.pagina(n, h.pagina);
        std::set<int> columnas;
        for (const auto& [c, ancho] : h.anchos)
            columnas.insert(c);
        for (const auto& [c, estilo] : h.estiloColumna)
            columnas.insert(c);
        for (const int c : columnas) {
            const auto ancho = h.anchos.find(c);
            const double guardado = ancho == h.anchos.end() ? kAnchoPredeterminado : ancho->second;
            const auto estilo = h.estiloColumna.find(c);
            libro.columna(n, c, LibroXlsx::anchoMostrado(guardado),
                          estilo == h.estiloColumna.end() ? 0 : formatos.at(estilo->second));
        }
        std::set<int> filas = h.ocultas;
        for (const auto& [f, alto] : h.altos)
            filas.insert(f);
        for (const int f : filas) {
            const auto alto = h.altos.find(f);
            libro.fila(n, f, alto == h.altos.end() ? 0 : alto->second, h.ocultas.count(f) > 0);
        }
        for (const auto& [desde, hasta] : h.uniones)
            libro.unir(n, desde, hasta);
        for (const auto& [pos, celda] : h.celdas) {
            const Celda c{pos.first, pos.second};
            const int formato = formatos.at(celda.estilo);
            if (!celda.texto)
                libro.vacia(n, c, formato);
            else if (celda.texto->startsWith(u'='))
                libro.formula(n, c, *celda.texto, formato);
            else
                libro.texto(n, c, *celda.texto, formato);
        }
        for (const auto& [nombre, filasNombre] : h.nombres)
            libro.nombrarFilas(nombre, n, filasNombre.first, filasNombre.second);
    }
    return libro;
}

bool generar(const QString& fuente, const QString& salida, QTextStream& errores) {
    std::vector<HojaFuente> hojas;
    QString error;
    if (!leerFuente(fuente, hojas, &error)) {
        errores << error << Qt::endl;
        return false;
    }
    const auto permiso = platform::permitirSalida(salida, {fuente}, &error);
    if (!permiso || !armarLibro(hojas).guardarComo(*permiso, &error)) {
        errores << error << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream salida(stdout), errores(stderr);
    const QStringList args = app.arguments().mid(1);
    const QDir raiz(QStringLiteral(TELPA_DIR_FUENTES));
    std::vector<std::pair<QString, QString>> trabajos;
    if (args.size() == 2) {
        trabajos.push_back({args[0], args[1]});
    } else if (args.isEmpty()) {
        for (const char* nombre : {"FichaProyecto", "PostulacionComunal"})
            trabajos.push_back(
                {raiz.filePath(QStringLiteral("templates/fuente/%1.txt").arg(nombre)),
                 raiz.filePath(QStringLiteral("templates/%1.xlsx").arg(nombre))});
    } else {
        errores << "Uso: generar_plantillas [FUENTE SALIDA]" << Qt::endl;
        return 2;
    }
    for (const auto& [fuente, destino] : trabajos) {
        if (!generar(fuente, destino, errores))
            return 1;
        salida << "escrito "
               << QDir::toNativeSeparators(args.isEmpty() ? raiz.relativeFilePath(destino)
                                                          : destino)
               << Qt::endl;
    }
    return 0;
}
