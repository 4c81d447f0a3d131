#include "formats/LibroXlsx.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace formatos {

namespace {

// 1 January 2020, 00:00 UTC: the creation time written into every workbook, so that equal
// workbooks give equal files.
constexpr time_t kCreacion = 1577836800;
// Longer prompt and error titles and texts make Excel repair the file; libxlsxwriter refuses
// them.
constexpr qsizetype kMaximoTituloValidacion = 32;
constexpr qsizetype kMaximoMensajeValidacion = 255;
constexpr qsizetype kMaximoTexto = 32767;

struct Valor {
    bool esTexto = true;
    std::string texto;
    double numero = 0;
    LibroXlsx::Estilo estilo = LibroXlsx::Estilo::Normal;
};

struct Columna {
    double ancho = 0;
    LibroXlsx::Estilo estilo = LibroXlsx::Estilo::Normal;
};

struct ValidacionEn {
    int columna, desde, hasta;
    LibroXlsx::Validacion v;
};

struct Hoja {
    QString nombre;
    bool oculta = false;
    int inmovilizar = 0;
    std::map<int, Columna> columnas;
    std::map<std::pair<int, int>, Valor> celdas;
    std::vector<ValidacionEn> validaciones;
};

// UTF-8 without the control characters a cell cannot hold, at most kMaximoTexto characters.
std::string textoCelda(const QString& texto) {
    QString limpio;
    limpio.reserve(std::min(texto.size(), kMaximoTexto));
    for (const QChar c : texto) {
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t')
            continue;
        if (limpio.size() == kMaximoTexto)
            break;
        limpio += c;
    }
    return limpio.toStdString();
}

QString absoluta(Celda c) {
    QString r = referencia(c);
    r.insert(r.indexOf(QRegularExpression(QStringLiteral("[0-9]"))), QLatin1Char('$'));
    return QLatin1Char('$') + r;
}

// The formats of the Estilo values, in the enum's order; Normal is none.
std::array<lxw_format*, 8> estilosDe(lxw_workbook* libro) {
    std::array<lxw_format*, 8> f{};
    lxw_format* encabezado = workbook_add_format(libro);
    format_set_bold(encabezado);
    format_set_pattern(encabezado, LXW_PATTERN_SOLID);
    format_set_bg_color(encabezado, 0xD9E1F2);
    format_set_border(encabezado, LXW_BORDER_THIN);
    format_set_align(encabezado, LXW_ALIGN_CENTER);
    format_set_align(encabezado, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(encabezado);
    lxw_format* texto = workbook_add_format(libro);
    format_set_num_format_index(texto, 49); // "@"
    lxw_format* entero = workbook_add_format(libro);
    format_set_num_format_index(entero, 1); // "0"
    lxw_format* decimal = workbook_add_format(libro);
    format_set_num_format(decimal, "0.0");
    lxw_format* titulo = workbook_add_format(libro);
    format_set_bold(titulo);
    format_set_font_size(titulo, 14);
    lxw_format* parrafo = workbook_add_format(libro);
    format_set_align(parrafo, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(parrafo);
    f[std::size_t(LibroXlsx::Estilo::Encabezado)] = encabezado;
    f[std::size_t(LibroXlsx::Estilo::Texto)] = texto;
    f[std::size_t(LibroXlsx::Estilo::Entero)] = entero;
    f[std::size_t(LibroXlsx::Estilo::Decimal)] = decimal;
    f[std::size_t(LibroXlsx::Estilo::Titulo)] = titulo;
    f[std::size_t(LibroXlsx::Estilo::Parrafo)] = parrafo;
    lxw_format* miles = workbook_add_format(libro);
    format_set_num_format_index(miles, 3); // "#,##0"
    f[std::size_t(LibroXlsx::Estilo::Miles)] = miles;
    return f;
}

lxw_error agregarValidacion(lxw_worksheet* hoja, const ValidacionEn& e) {
    using Tipo = LibroXlsx::Validacion::Tipo;
    const LibroXlsx::Validacion& v = e.v;
    lxw_data_validation dv{};
    std::string formula;
    switch (v.tipo) {
    case Tipo::Lista:
        dv.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
        formula = v.lista.toStdString();
        dv.value_formula = formula.data();
        break;
    case Tipo::Decimal:
    case Tipo::Entero:
        dv.validate =
            v.tipo == Tipo::Decimal ? LXW_VALIDATION_TYPE_DECIMAL : LXW_VALIDATION_TYPE_INTEGER;
        dv.criteria = v.minimoIncluido ? LXW_VALIDATION_CRITERIA_GREATER_THAN_OR_EQUAL_TO
                                       : LXW_VALIDATION_CRITERIA_GREATER_THAN;
        dv.value_number = v.minimo;
        break;
    case Tipo::LargoTexto:
        dv.validate = LXW_VALIDATION_TYPE_LENGTH;
        dv.criteria = LXW_VALIDATION_CRITERIA_LESS_THAN_OR_EQUAL_TO;
        dv.value_number = v.largoMaximo;
        break;
    }
    std::string titulo = textoCelda(v.titulo.left(kMaximoTituloValidacion));
    std::string mensaje = textoCelda(v.mensaje.left(kMaximoMensajeValidacion));
    if (!titulo.empty()) {
        dv.input_title = titulo.data();
        dv.error_title = titulo.data();
    }
    if (!mensaje.empty()) {
        dv.input_message = mensaje.data();
        dv.error_message = mensaje.data();
    }
    return worksheet_data_validation_range(hoja, lxw_row_t(e.desde - 1), lxw_col_t(e.columna - 1),
                                           lxw_row_t(e.hasta - 1), lxw_col_t(e.columna - 1), &dv);
}

} // namespace

struct LibroXlsx::Impl {
    std::vector<Hoja> hojas;
    std::vector<std::pair<std::string, std::string>> nombres; // defined names and their ranges

    Hoja& hoja(int i) { return hojas.at(std::size_t(i)); }
};

LibroXlsx::LibroXlsx() : d(std::make_unique<Impl>()) {}
LibroXlsx::~LibroXlsx() = default;
LibroXlsx::LibroXlsx(LibroXlsx&&) noexcept = default;
LibroXlsx& LibroXlsx::operator=(LibroXlsx&&) noexcept = default;

int LibroXlsx::agregarHoja(const QString& nombre, bool oculta) {
    d->hojas.push_back({nombre, oculta, 0, {}, {}, {}});
    return int(d->hojas.size()) - 1;
}

void LibroXlsx::columna(int hoja, int columna, double ancho, Estilo estilo) {
    d->hoja(hoja).columnas[columna] = {ancho, estilo};
}

void LibroXlsx::texto(int hoja, Celda c, const QString& valor, Estilo estilo) {
    d->hoja(hoja).celdas[{c.fila, c.columna}] = {true, textoCelda(valor), 0, estilo};
}

void LibroXlsx::numero(int hoja, Celda c, double valor, Estilo estilo) {
    if (std::isfinite(valor))
        d->hoja(hoja).celdas[{c.fila, c.columna}] = {false, {}, valor, estilo};
    else
        d->hoja(hoja).celdas.erase({c.fila, c.columna});
}

void LibroXlsx::inmovilizarHasta(int hoja, int fila) {
    d->hoja(hoja).inmovilizar = fila;
}

void LibroXlsx::nombrarRango(const QString& nombre, int hoja, Celda desde, Celda hasta) {
    const QString enFormula =
        QString(d->hoja(hoja).nombre).replace(QLatin1Char('\''), QStringLiteral("''"));
    d->nombres.push_back(
        {nombre.toStdString(), QStringLiteral("='%1'!%2:%3")
                                   .arg(enFormula, absoluta(desde), absoluta(hasta))
                                   .toStdString()});
}

void LibroXlsx::validar(int hoja, int columna, int desde, int hasta, const Validacion& v) {
    d->hoja(hoja).validaciones.push_back({columna, desde, hasta, v});
}

bool LibroXlsx::escribirEn(const QString& ruta, QString* error) const {
    const QByteArray archivo = QFile::encodeName(ruta);
    lxw_workbook_options opciones{};
    lxw_workbook* libro = workbook_new_opt(archivo.constData(), &opciones);
    if (!libro) {
        *error = QStringLiteral("no se pudo crear el libro (memoria insuficiente)");
        return false;
    }
    lxw_doc_properties propiedades{};
    propiedades.created = kCreacion;
    lxw_error falla = workbook_set_properties(libro, &propiedades);
    const auto estilos = estilosDe(libro);
    const auto estilo = [&](Estilo e) { return estilos[std::size_t(e)]; };
    for (const Hoja& h : d->hojas) {
        lxw_worksheet* hoja = workbook_add_worksheet(libro, h.nombre.toStdString().c_str());
        if (!hoja) {
            falla = falla ? falla : LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        if (h.oculta)
            worksheet_hide(hoja);
        if (h.inmovilizar > 1)
            worksheet_freeze_panes(hoja, lxw_row_t(h.inmovilizar - 1), 0);
        for (const auto& [n, c] : h.columnas)
            if (const lxw_error e = worksheet_set_column(hoja, lxw_col_t(n - 1), lxw_col_t(n - 1),
                                                         c.ancho, estilo(c.estilo)))
                falla = falla ? falla : e;
        for (const auto& [celda, v] : h.celdas) {
            const lxw_row_t fila = lxw_row_t(celda.first - 1);
            const lxw_col_t col = lxw_col_t(celda.second - 1);
            const lxw_error e =
                v.esTexto
                    ? worksheet_write_string(hoja, fila, col, v.texto.c_str(), estilo(v.estilo))
                    : worksheet_write_number(hoja, fila, col, v.numero, estilo(v.estilo));
            falla = falla ? falla : e;
        }
        for (const ValidacionEn& v : h.validaciones)
            if (const lxw_error e = agregarValidacion(hoja, v))
                falla = falla ? falla : e;
    }
    for (const auto& [nombre, rango] : d->nombres)
        if (const lxw_error e = workbook_define_name(libro, nombre.c_str(), rango.c_str()))
            falla = falla ? falla : e;
    // Closing writes the file and frees the workbook, whatever failed before.
    const lxw_error cierre = workbook_close(libro);
    falla = falla ? falla : cierre;
    if (falla != LXW_NO_ERROR) {
        *error = QStringLiteral("no se pudo armar el libro (%1)")
                     .arg(QString::fromUtf8(lxw_strerror(falla)));
        return false;
    }
    return true;
}

QByteArray LibroXlsx::contenido(QString* error) const {
    QString motivo;
    QTemporaryDir dir;
    QByteArray bytes;
    const QString ruta = dir.filePath(QStringLiteral("libro.xlsx"));
    if (!dir.isValid()) {
        motivo = QStringLiteral("no hay una carpeta temporal donde armar el libro");
    } else if (escribirEn(ruta, &motivo)) {
        QFile f(ruta);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        if (bytes.isEmpty())
            motivo = QStringLiteral("no se pudo leer el libro armado");
    }
    if (error && bytes.isEmpty())
        *error = motivo;
    return bytes;
}

bool LibroXlsx::guardarComo(const platform::SalidaPermitida& salida, QString* error) const {
    return platform::escribirPorRuta(
        salida,
        [&](const QString& temporal, QString* motivo) {
            if (escribirEn(temporal, motivo))
                return true;
            *motivo = QStringLiteral("No se pudo escribir «%1»: %2.")
                          .arg(QDir::toNativeSeparators(salida.ruta()), *motivo);
            return false;
        },
        error);
}

} // namespace formatos
