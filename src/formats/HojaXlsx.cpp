/*
 * Reads one worksheet of an .xlsx package with libzip and pugixml. Impl::abrir checks the zip
 * entries and follows the package relationships to the workbook. It then picks the sheet, loads
 * the shared strings and a date flag per cell style, and opens a Trozos stream over the sheet's
 * rows. Impl::siguiente pulls one piece of rows at a time into trozo and walks it with cursor.
 * leerFila turns each <row> into a FilaTabla, and rows holding only blanks are skipped. Every
 * failure stores its message in error. The public siguiente returns false from then on, and abrir
 * starts from a fresh Impl so nothing carries over from an earlier file.
 */
#include "formats/HojaXlsx.h"

#include "formats/ListaProblemas.h"
#include "formats/RutaZip.h"
#include "formats/libro/Lectura.h"
#include "formats/libro/Paquete.h"
#include "formats/libro/Trozos.h"
#include "formats/libro/Valores.h"
#include "formats/libro/Xml.h"

#include <QDateTime>
#include <QFile>
#include <QTime>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace formatos {

namespace {

using libro::carpetaDe;
using libro::columnaDe;
using libro::decodificarEscapes;
using libro::es;
using libro::esFormatoFecha;
using libro::hijo;
using libro::kOpcionesXml;
using libro::relacionesDe;
using libro::terminaEn;
using libro::textoDe;
using libro::textoFecha;
using libro::textoNumero;
using libro::textoNumeroDirecto;
using libro::Trozos;

// Namespace of the Strict Open XML variant; abrir refuses a workbook whose root declares it as its
// default namespace.
constexpr const char* kNsEstricto = "http://purl.oclc.org/ooxml/spreadsheetml/main";

} // namespace

struct HojaXlsx::Impl {
    zip_t* zip = nullptr;
    QString error;
    QString nombreHoja;
    std::string parteHoja;

    // Shared strings, one after another in one text: far fewer allocations than a list.
    QString textos;
    // Shared string i spans inicios[i] to inicios[i+1] in textos, so n strings need n+1 entries.
    // For example, the strings "ab" and "c" give textos "abc" and inicios {0, 2, 3}.
    std::vector<qsizetype> inicios{0};
    // Indexed by a cell's s attribute, in the order of cellXfs; nonzero when that style's number
    // format shows a date.
    std::vector<char> xfFecha; // per cell format: shows a date
    bool base1904 = false;

    Trozos filas;
    pugi::xml_document trozo; // the piece of rows at hand
    pugi::xml_node cursor;    // its next node to look at
    // Number of the last row read. A <row> without a positive r attribute takes the number after
    // it, and error messages cite it.
    qint64 ultimaFila = 0;
    qint64 filasVistas = 0;                      // <row> elements, blank ones included
    qint64 caracteresHoja = 0;                   // of the cells read so far
    // 1-based column and text of each cell that has a value.
    std::vector<std::pair<int, QString>> celdas; // of the row at hand, reused

    ~Impl() {
        // filas reads from zip, so it is closed before the archive is discarded.
        filas.cerrar();
        if (zip)
            zip_discard(zip);
    }

    // Only the latest reason is kept; returning false lets callers write return fallar(...).
    bool fallar(const QString& motivo) {
        error = motivo;
        return false;
    }

    bool danada(const std::string& parte, const QString& motivo) {
        return fallar(QStringLiteral("la parte %1 del libro %2 (el archivo está dañado)")
                          .arg(QString::fromStdString(parte), motivo));
    }

    // A part beyond a bound, or damaged.
    bool fallaParte(const std::string& parte, const QString& motivo, bool limite) {
        // A part over a size bound is reported with its reason alone, not as damage.
        if (!limite)
            return danada(parte, motivo);
        return fallar(
            QStringLiteral("la parte %1 del libro %2").arg(QString::fromStdString(parte), motivo));
    }

    bool estadistica(const std::string& parte, zip_stat_t& st) {
        zip_stat_init(&st);
        // Names are matched ignoring case. An entry counts only when libzip knows both its size
        // and its index, which the reads below use.
        return zip_stat(zip, parte.c_str(), ZIP_FL_NOCASE, &st) == 0 &&
               (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_INDEX);
    }

    bool cargar(const std::string& parte, pugi::xml_document& doc) {
        zip_stat_t st;
        if (!estadistica(parte, st))
            return danada(parte, QStringLiteral("falta"));
        std::string datos;
        QString motivo;
        // The failure counts as a bound rather than damage only when the stored size already
        // exceeds kMaximoParteEntera.
        if (!libro::leerEntera(zip, st.index, kMaximoParteEntera, datos, motivo))
            return fallaParte(parte, motivo, st.size > kMaximoParteEntera);
        // The parse cost is measured before load_buffer, so an oversized part is refused without
        // building its tree.
        if (libro::medirXml(datos.data(), datos.size()).memoria > libro::kMaximoMemoriaXml)
            return fallaParte(parte,
                              QStringLiteral("tiene XML que necesitaría más de %1 de memoria "
                                             "para leerse; el máximo es %1")
                                  .arg(libro::megas(libro::kMaximoMemoriaXml)),
                              true);
        if (!doc.load_buffer(datos.data(), datos.size(), kOpcionesXml, pugi::encoding_utf8))
            return danada(parte, QStringLiteral("no es XML válido"));
        return true;
    }

    // Id -> (type, part) of a relationships part.
    bool relaciones(const std::string& fuente,
                    std::map<std::string, std::pair<std::string, std::string>>& salida) {
        pugi::xml_document doc;
        if (!cargar(relacionesDe(fuente), doc))
            return false;
        // External relationships are dropped; a later relationship with the same id replaces an
        // earlier one.
        for (const libro::Relacion& r : libro::relaciones(doc, carpetaDe(fuente)))
            if (!r.externa)
                salida[r.id] = {r.tipo, r.parte};
        return true;
    }

    bool abrir(const QString& ruta, const QString& preferida) {
        int codigo = 0;
        zip = zip_open(rutaParaZip(ruta).constData(), ZIP_RDONLY, &codigo);
        // ZIP_ER_OPEN and ZIP_ER_READ mean the file itself could not be read; any other code means
        // it is not a readable zip.
        if (!zip)
            return fallar(codigo == ZIP_ER_OPEN || codigo == ZIP_ER_READ
                              ? QStringLiteral("no se puede leer")
                              : QStringLiteral("no es un libro .xlsx legible: el archivo está "
                                               "dañado o incompleto"));
        // A nonempty result is the reason the package's entries are refused.
        const QString entradas = libro::revisarEntradas(zip);
        if (!entradas.isEmpty())
            return fallar(entradas);

        std::map<std::string, std::pair<std::string, std::string>> paquete;
        zip_stat_t st;
        // Without _rels/.rels the zip is not a workbook package at all.
        if (!estadistica("_rels/.rels", st))
            return fallar(QStringLiteral("no es un libro de Excel (.xlsx)"));
        if (!relaciones("", paquete))
            return false;
        std::string parteLibro;
        // If several relationships end in /officeDocument, the last in id order wins, as std::map
        // iterates by key.
        for (const auto& [id, r] : paquete)
            if (terminaEn(r.first, "/officeDocument"))
                parteLibro = r.second;
        if (parteLibro.empty() || !estadistica(parteLibro, st))
            return fallar(QStringLiteral("no es un libro de Excel (.xlsx)"));

        pugi::xml_document libro;
        if (!cargar(parteLibro, libro))
            return false;
        const pugi::xml_node raiz = libro.document_element();
        // Only the default xmlns is compared, so a transitional workbook goes on.
        if (std::strcmp(raiz.attribute("xmlns").value(), kNsEstricto) == 0)
            return fallar(QStringLiteral("usa el formato «Strict Open XML», que no se admite: "
                                         "guárdelo como «Libro de Excel (.xlsx)»"));
        const pugi::xml_node propiedades = hijo(raiz, "workbookPr");
        // A missing date1904 attribute reads as false. The flag is passed to textoFecha for every
        // date cell.
        base1904 = propiedades.attribute("date1904").as_bool();

        std::map<std::string, std::pair<std::string, std::string>> delLibro;
        if (!relaciones(parteLibro, delLibro))
            return false;
        // Both names pass through claveComparacion, so "CAMPANA" or " campaña " match "Campaña".
        const QString clavePreferida = claveComparacion(preferida);
        QString primeraNombre;
        std::string primeraParte;
        for (pugi::xml_node h : hijo(raiz, "sheets").children()) {
            if (!es(h, "sheet"))
                continue;
            std::string id;
            // The relationship id is found by its ":id" suffix, whatever prefix the relationships
            // namespace uses; the last such attribute wins.
            for (pugi::xml_attribute a : h.attributes())
                if (terminaEn(a.name(), ":id"))
                    id = a.value();
            const auto r = delLibro.find(id);
            // Sheets whose relationship is missing or whose type does not end in /worksheet are
            // skipped.
            if (r == delLibro.end() || !terminaEn(r->second.first, "/worksheet"))
                continue;
            const QString nombre = QString::fromUtf8(h.attribute("name").value());
            // A matching name is taken even when the sheet is hidden, and it ends the search.
            if (claveComparacion(nombre) == clavePreferida) {
                nombreHoja = nombre;
                parteHoja = r->second.second;
                break;
            }
            const std::string_view estado = h.attribute("state").value();
            // The first visible worksheet is kept as the fallback in case no name matches.
            if (primeraParte.empty() && estado != "hidden" && estado != "veryHidden") {
                primeraNombre = nombre;
                primeraParte = r->second.second;
            }
        }
        if (parteHoja.empty()) {
            nombreHoja = primeraNombre;
            parteHoja = primeraParte;
        }
        if (parteHoja.empty())
            return fallar(QStringLiteral("el libro no tiene ninguna hoja de cálculo visible"));

        // Each sharedStrings relationship appends to textos and each styles one to xfFecha, in id
        // order.
        for (const auto& [id, r] : delLibro) {
            if (terminaEn(r.first, "/sharedStrings") && !leerTextos(r.second))
                return false;
            if (terminaEn(r.first, "/styles") && !leerEstilos(r.second))
                return false;
        }
        if (!estadistica(parteHoja, st))
            return danada(parteHoja, QStringLiteral("falta"));
        QString motivo;
        // Opens a stream that inflates sheetData piece by piece, split at row elements, up to
        // kMaximoHoja bytes.
        if (!filas.abrir(zip, st.index, st.size, kMaximoHoja, "sheetData", "row", "una fila",
                         motivo))
            return fallaParte(parteHoja, motivo, filas.limite());
        return true;
    }

    bool leerTextos(const std::string& parte) {
        zip_stat_t st;
        Trozos trozos;
        QString motivo;
        if (!estadistica(parte, st))
            return danada(parte, QStringLiteral("falta"));
        if (!trozos.abrir(zip, st.index, st.size, kMaximoParteTextos, "sst", "si", "un texto",
                          motivo))
            return fallaParte(parte, motivo, trozos.limite());
        pugi::xml_document doc;
        while (trozos.siguiente(doc, motivo)) {
            for (pugi::xml_node si : doc.children()) {
                if (!es(si, "si"))
                    continue;
                // inicios holds one more entry than the strings stored, so this refuses a string
                // once kMaximoTextos are already stored.
                if (std::int64_t(inicios.size()) > kMaximoTextos)
                    return fallar(QStringLiteral("el libro tiene más de %1 de textos "
                                                 "compartidos; el máximo es %1")
                                      .arg(cantidad(kMaximoTextos)));
                textos += textoDe(si);
                if (textos.size() > kMaximoCaracteresTextos)
                    return fallar(QStringLiteral("los textos compartidos del libro suman más de "
                                                 "%1 de caracteres; el máximo es %1")
                                      .arg(cantidad(kMaximoCaracteresTextos)));
                inicios.push_back(textos.size());
            }
        }
        // siguiente returns false both at the end and on a failure; only a nonempty motivo marks a
        // failure.
        if (!motivo.isEmpty())
            return fallaParte(parte, motivo, trozos.limite());
        return true;
    }

    bool leerEstilos(const std::string& parte) {
        pugi::xml_document doc;
        if (!cargar(parte, doc))
            return false;
        std::map<int, std::string> propios;
        // Custom number formats by id. A style whose id has none reaches esFormatoFecha with an
        // empty code.
        for (pugi::xml_node f : hijo(doc.document_element(), "numFmts").children())
            if (es(f, "numFmt"))
                propios[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
        for (pugi::xml_node xf : hijo(doc.document_element(), "cellXfs").children()) {
            if (!es(xf, "xf"))
                continue;
            const int id = xf.attribute("numFmtId").as_int();
            const auto p = propios.find(id);
            // One entry per xf, in order, so a cell's s attribute indexes xfFecha directly.
            xfFecha.push_back(esFormatoFecha(id, p == propios.end() ? std::string() : p->second));
        }
        return true;
    }

    // Turns a cell's raw value into display text by its t attribute: inline text, shared-string
    // index, boolean, ISO date, formula string or error. Anything else is a number, shown as a
    // date when its style says so.
    bool valor(const pugi::xml_node& c, std::string_view tipo, unsigned estilo, QString& salida) {
        if (tipo == "inlineStr") {
            salida = textoDe(hijo(c, "is"));
            return true;
        }
        // pugixml gives an empty string, not null, when <v> is missing.
        const char* v = hijo(c, "v").text().get();
        const std::size_t largo = std::strlen(v);
        if (tipo == "s") {
            std::size_t i = 0;
            const auto [fin, ec] = std::from_chars(v, v + largo, i);
            // The index must be all digits and name a stored string. With inicios {0, 2, 3},
            // indexes 0 and 1 pass, but 2 fails because i + 1 must stay below 3.
            if (ec != std::errc() || fin != v + largo || i + 1 >= inicios.size())
                return danada(
                    parteHoja,
                    QStringLiteral("nombra un texto que no existe (fila %1)").arg(ultimaFila));
            salida = textos.mid(inicios[i], inicios[i + 1] - inicios[i]);
        } else if (tipo == "b") {
            // Only exactly "1" is true; any other text, empty included, gives FALSO.
            salida =
                std::strcmp(v, "1") == 0 ? QStringLiteral("VERDADERO") : QStringLiteral("FALSO");
        } else if (tipo == "d") {
            const QDateTime f = QDateTime::fromString(QString::fromUtf8(v), Qt::ISODate);
            // A value at midnight shows only dd-MM-yyyy, others add HH:mm; text that does not
            // parse as ISO stays as written.
            salida = f.isValid()
                         ? f.toString(f.time() == QTime(0, 0) ? QStringLiteral("dd-MM-yyyy")
                                                              : QStringLiteral("dd-MM-yyyy HH:mm"))
                         : QString::fromUtf8(v);
        } else if (tipo == "str" || tipo == "e") {
            salida = decodificarEscapes(QString::fromUtf8(v));
            // The text is cut to one character past kMaximoCelda, so it stays longer than the
            // maximum.
            if (salida.size() > LectorTabla::kMaximoCelda)
                salida.truncate(LectorTabla::kMaximoCelda + 1);
        } else if (largo == 0) {
            salida.clear();
        } else {
            // A style index past the end of xfFecha, or a missing s attribute, counts as no date.
            const bool fecha = estilo < xfFecha.size() && xfFecha[estilo];
            // When textoNumeroDirecto returns true, salida is already set and the parse into a
            // double is skipped.
            if (!fecha && textoNumeroDirecto(v, largo, salida))
                return true;
            double numero = 0;
            const auto [fin, ec] = std::from_chars(v, v + largo, numero);
            if (ec != std::errc() || fin != v + largo) {
                // A value that is not a number is kept as text, cut like a formula string.
                salida = QString::fromUtf8(v).left(LectorTabla::kMaximoCelda + 1);
                return true;
            }
            salida = fecha ? textoFecha(numero, base1904) : textoNumero(numero);
        }
        return true;
    }

    // The row `fila`: its cells with a value, by column. false on a failure.
    bool leerFila(const pugi::xml_node& xml, FilaTabla& fila, bool& algo) {
        // Counted first, blank rows included, so a sheet of empty <row> elements still reaches
        // kMaximoFilas.
        if (++filasVistas > LectorTabla::kMaximoFilas)
            return fallar(QStringLiteral("la hoja tiene más de %1 filas; el máximo es %1")
                              .arg(cantidad(LectorTabla::kMaximoFilas)));
        const qint64 r = xml.attribute("r").as_llong();
        // For example, rows with r="5", no r, and r="9" get the numbers 5, 6 and 9; a first row
        // without r gets 1.
        ultimaFila = r > 0 ? r : ultimaFila + 1;
        fila.numero = ultimaFila;
        fila.celdas.clear();
        fila.defecto.clear();
        celdas.clear();
        algo = false;
        // Like the row number, a cell whose reference gives no column takes the column after the
        // previous cell.
        int columna = 0;
        qsizetype cuenta = 0;
        qsizetype caracteres = 0;
        bool enOrden = true;
        for (pugi::xml_node c : xml.children()) {
            if (!es(c, "c"))
                continue;
            // Counts <c> elements, empty ones included.
            if (++cuenta > LectorTabla::kMaximoColumnas)
                return fallar(QStringLiteral("la fila %1 tiene más de %2 celdas; el máximo es %2")
                                  .arg(ultimaFila)
                                  .arg(cantidad(LectorTabla::kMaximoColumnas)));
            // The three attributes in one pass: this runs for every cell of the sheet.
            // The three attributes in one pass, the first of a name counting, as a lookup
            // would find it: this runs for every cell of the sheet.
            pugi::xml_attribute ref, tipo, estilo;
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                const char* n = a.name();
                // Names of any other length, such as "cm", are skipped by their second character.
                if (n[0] == '\0' || n[1] != '\0')
                    continue;
                if (n[0] == 'r' && !ref)
                    ref = a;
                else if (n[0] == 't' && !tipo)
                    tipo = a;
                else if (n[0] == 's' && !estilo)
                    estilo = a;
            }
            // A non-positive result from columnaDe falls back to the column right after the
            // previous cell.
            const int k = columnaDe(ref.value());
            columna = k > 0 ? k : columna + 1;
            // kMaximoColumnas serves as the last column of a sheet, which the message names as
            // XFD.
            if (columna > LectorTabla::kMaximoColumnas)
                return fallar(QStringLiteral("la fila %1 tiene una celda más allá de la columna "
                                             "XFD, la última de una hoja")
                                  .arg(ultimaFila));
            // A cell of no type and no content (only formatted) has no value.
            if (*tipo.value() == '\0' && !c.first_child())
                continue;
            QString texto;
            if (!valor(c, tipo.value(), estilo.as_uint(), texto))
                return false;
            if (texto.isEmpty())
                continue;
            caracteres += texto.size();
            // Counted across all rows, so a shared string named by many cells counts once per
            // cell.
            caracteresHoja += texto.size();
            if (caracteresHoja > kMaximoCaracteresHoja)
                return fallar(QStringLiteral("la hoja tiene más de %1 de caracteres de texto; el "
                                             "máximo es %1")
                                  .arg(cantidad(kMaximoCaracteresHoja)));
            if (caracteres > LectorTabla::kMaximoRegistro)
                return fallar(
                    QStringLiteral("la fila %1 tiene más de %2 caracteres; el máximo es %2")
                        .arg(ultimaFila)
                        .arg(cantidad(LectorTabla::kMaximoRegistro)));
            // Columns must strictly rise; a repeated column also breaks the order.
            enOrden = enOrden && (celdas.empty() || celdas.back().first < columna);
            // Whitespace-only cells are stored but do not make the row worth returning.
            algo = algo || !texto.trimmed().isEmpty();
            celdas.emplace_back(columna, std::move(texto));
        }
        if (!enOrden) {
            // Cells out of order, or a column twice: the last one written is the cell.
            std::stable_sort(celdas.begin(), celdas.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            auto fin = celdas.begin();
            for (auto i = celdas.begin(); i != celdas.end(); ++i) {
                if (fin != celdas.begin() && std::prev(fin)->first == i->first)
                    *std::prev(fin) = std::move(*i);
                else
                    *fin++ = std::move(*i);
            }
            celdas.erase(fin, celdas.end());
        }
        // poner needs rising positions and counts from 0, hence the sort above and k - 1.
        for (auto& [k, texto] : celdas)
            fila.celdas.poner(k - 1, std::move(texto));
        return true;
    }

    bool siguiente(FilaTabla& fila) {
        for (;;) {
            // cursor is null before the first piece and once a piece is used up; the next piece is
            // then loaded.
            if (!cursor) {
                QString motivo;
                if (!filas.siguiente(trozo, motivo)) {
                    if (!motivo.isEmpty())
                        fallaParte(parteHoja, motivo, filas.limite());
                    return false;
                }
                cursor = trozo.first_child();
                continue;
            }
            const pugi::xml_node xml = cursor;
            // The cursor moves on before the row is read, so the next call continues after a
            // returned row.
            cursor = cursor.next_sibling();
            if (!es(xml, "row"))
                continue;
            bool algo = false;
            if (!leerFila(xml, fila, algo))
                return false;
            // A row with nothing but blanks is skipped and the loop reads on.
            if (algo)
                return true;
        }
    }
};

HojaXlsx::HojaXlsx() : d(std::make_unique<Impl>()) {}
HojaXlsx::~HojaXlsx() = default;

bool HojaXlsx::abrir(const QString& ruta, const QString& preferida) {
    // A fresh Impl, so state from an earlier file never mixes with the new one.
    d = std::make_unique<Impl>();
    return d->abrir(ruta, preferida);
}

bool HojaXlsx::siguiente(FilaTabla& fila) {
    // Once an error is recorded, no more rows are read.
    return d->error.isEmpty() && d->siguiente(fila);
}

QString HojaXlsx::error() const {
    return d->error;
}

QString HojaXlsx::nombreHoja() const {
    return d->nombreHoja;
}

double HojaXlsx::avance() const {
    return d->filas.avance();
}

} // namespace formatos
