/*
 * Opens an .xlsx template, finds the workbook, the chosen worksheet, its styles, shared strings
 * and calculation chain through the package relationships, and holds them as XML documents while
 * cells are written. Libro's public methods hand cell, row and style work to Hoja and Estilos;
 * only insertarFilas and filasDeNombre also read or rewrite the workbook's defined names.
 * Libro::abrir must succeed first, because a failed open leaves an object that holds only the
 * error text. Saving serialises just the parts that cambios() finds changed, and the rest are
 * taken from the template package, which stays open for that.
 */
#include "formats/Libro.h"

#include "formats/libro/Estilos.h"
#include "formats/libro/Hoja.h"
#include "formats/libro/Paquete.h"
#include "formats/libro/Xml.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The workbook: finds its parts through the package's relationships, hands cell work to the
// sheet and the style sheet, and saves the parts that changed.
namespace formatos {

using namespace libro;

namespace {

// Matched by value in idRelacion, because templates may bind this namespace to any prefix, not
// only "r".
constexpr const char* kNsRelaciones =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// A workbook root in this namespace is refused in Impl::abrir, since every lookup here expects the
// transitional element names.
constexpr const char* kNsEstricto = "http://purl.oclc.org/ooxml/spreadsheetml/main";

// clang-format off
const OrdenHijos kOrdenLibro = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
    "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
    "fileRecoveryPr", "webPublishObjects", "extLst"};
// clang-format on

// The r:id of a <sheet>, whatever prefix the relationships namespace has there.
std::string idRelacion(const pugi::xml_node& hojaLibro) {
    // Walks from the <sheet> up through its ancestors, so a prefix declared on <sheets> or on the
    // root is found as well as one on the element itself.
    for (pugi::xml_node n = hojaLibro; n; n = n.parent()) {
        for (pugi::xml_attribute a : n.attributes()) {
            const std::string_view nombre = a.name();
            // A prefix bound to this namespace whose "prefix:id" is missing on the sheet does not
            // end the search; the walk goes on to further declarations and ancestors.
            if (nombre.substr(0, 6) == "xmlns:" && std::strcmp(a.value(), kNsRelaciones) == 0) {
                const std::string id = std::string(nombre.substr(6)) + ":id";
                if (pugi::xml_attribute ida = hojaLibro.attribute(id.c_str()))
                    return ida.value();
            }
        }
    }
    // Empty when no prefix resolves; Impl::abrir then reports that the sheet was not found.
    return {};
}

// Where the sheet's name ends in a reference ("Hoja1!$A$1", "'Hoja 1'!$A$1"): the position
// of the '!', or npos. The name itself goes to `hoja`, unquoted.
size_t finHoja(std::string_view ref, std::string& hoja) {
    // Cleared first, so a reference without a sheet leaves an empty name behind.
    hoja.clear();
    // Quoted name: "'Hoja 1'!$A$1" gives hoja "Hoja 1" and returns 8, the index of the '!'.
    if (!ref.empty() && ref[0] == '\'') {
        for (size_t i = 1; i < ref.size(); ++i) {
            // Inside quotes, a doubled quote stands for one quote and skips the second, so
            // "'a''b'!A1" yields the name "a'b".
            if (ref[i] != '\'')
                hoja += ref[i];
            else if (i + 1 < ref.size() && ref[i + 1] == '\'')
                hoja += ref[i++];
            else
                return i + 1 < ref.size() && ref[i + 1] == '!' ? i + 1 : std::string_view::npos;
        }
        // A quote that is never closed, or a closing quote not followed by '!', means no sheet
        // prefix.
        return std::string_view::npos;
    }
    // Unquoted: everything before the first '!' is the name; "A1" alone returns npos.
    const size_t p = ref.find('!');
    if (p != std::string_view::npos)
        hoja = std::string(ref.substr(0, p));
    return p;
}

// The row of one end of a range ("$A$58", "58", "$58"); 0 for a column alone.
int filaDe(std::string_view extremo) {
    // Only digits count, so "$A$58" and "58" both give 58 and "$A" gives 0.
    int n = 0;
    for (const char ch : extremo)
        if (ch >= '0' && ch <= '9')
            n = std::min(n * 10 + (ch - '0'), 1048577);
    return n;
}

} // namespace

QString referencia(Celda c) {
    // An invalid cell gives an empty string rather than a reference.
    if (!c.valida())
        return {};
    // Fixed buffer filled by escribirReferencia; the result is read back as Latin-1.
    char buf[24];
    escribirReferencia(buf, c.fila, c.columna);
    return QString::fromLatin1(buf);
}

// State of one opened template; Libro replaces the whole Impl on each abrir, so no part names or
// documents outlive a failed or earlier open.
struct Libro::Impl {
    // Template package, kept open until saved: unchanged parts are copied from it.
    Paquete paquete;
    QString ruta;
    QString error;

    // Package part names, resolved against the workbook's folder; parteCadenas and parteCalc stay
    // empty when the template has none.
    std::string parteLibro, parteRelsLibro, parteHoja, parteEstilos, parteCadenas, parteCalc;
    // Worksheets other than the chosen one; cambios() reloads each from the package at save time.
    std::vector<std::string> otrasHojas;
    // Position among the <sheet> elements only; it is matched against localSheetId and written as
    // activeTab.
    int indiceHoja = 0;
    std::string hojaEnLibro; // the worksheet's name as the workbook spells it
    // Set by desplazarNombres so that the workbook part is saved even when nothing else in it
    // changed.
    bool nombresCambiados = false;

    pugi::xml_document libro, relsLibro;
    Hoja hoja;
    Estilos estilos;

    // Records the message and returns false, so callers can write "return fallar(...)".
    bool fallar(const QString& causa) {
        error = causa;
        return false;
    }

    QString nombreRuta() const { return QDir::toNativeSeparators(ruta); }

    bool danada(const QString& detalle) {
        return fallar(
            QStringLiteral("La plantilla %1 está dañada: %2.").arg(nombreRuta(), detalle));
    }

    bool cargar(const std::string& nombre, pugi::xml_document& doc) {
        // Missing parts and malformed XML get different messages; both end the open.
        switch (paquete.cargar(nombre, doc)) {
        case Paquete::Lectura::Bien:
            return true;
        case Paquete::Lectura::Falta:
            return danada(QStringLiteral("falta la parte %1 o no se puede leer")
                              .arg(QString::fromStdString(nombre)));
        case Paquete::Lectura::NoEsXml:
            break;
        }
        return danada(
            QStringLiteral("la parte %1 no es XML válido").arg(QString::fromStdString(nombre)));
    }

    bool abrir(const QString& plantilla, const QString& nombreHoja) {
        // Kept before any check, so every failure message can name the template.
        ruta = plantilla;
        if (!QFileInfo(plantilla).isFile())
            return fallar(QStringLiteral("No se encontró la plantilla %1.").arg(nombreRuta()));
        switch (paquete.abrir(plantilla)) {
        case Paquete::Apertura::Bien:
            break;
        case Paquete::Apertura::NoLegible:
            return fallar(QStringLiteral("No se pudo leer la plantilla %1.").arg(nombreRuta()));
        case Paquete::Apertura::NoEsZip:
            return danada(QStringLiteral("no es un libro de Excel (.xlsx)"));
        case Paquete::Apertura::Alterado:
            return danada(paquete.motivo());
        }

        pugi::xml_document rels;
        if (!cargar("_rels/.rels", rels))
            return false;
        // When several officeDocument relationships exist, the last one listed wins.
        for (const Relacion& r : relaciones(rels, ""))
            if (terminaEn(r.tipo, "/officeDocument"))
                parteLibro = r.parte;
        if (parteLibro.empty())
            return danada(QStringLiteral("no indica dónde está el libro"));
        if (!cargar(parteLibro, libro))
            return false;
        // The default namespace of the root is compared exactly; a template that uses a prefix on
        // the root would not be caught here.
        if (std::strcmp(libro.document_element().attribute("xmlns").value(), kNsEstricto) == 0)
            return danada(QStringLiteral("usa el formato Strict Open XML, que no se admite"));
        // The workbook's own relationships part, derived from its name; it must exist, as it
        // locates the sheets and styles.
        parteRelsLibro = relacionesDe(parteLibro);
        if (!cargar(parteRelsLibro, relsLibro))
            return false;

        std::string idHoja;
        pugi::xml_node hojas = hijo(libro.document_element(), "sheets");
        int indice = 0;
        // Sheet names are compared with Qt's case folding only, so accents must match; the first
        // match is taken.
        for (pugi::xml_node h = hojas.first_child(); h; h = h.next_sibling()) {
            if (!es(h, "sheet"))
                continue;
            if (QString::fromUtf8(h.attribute("name").value())
                    .compare(nombreHoja, Qt::CaseInsensitive) == 0) {
                idHoja = idRelacion(h);
                indiceHoja = indice;
                hojaEnLibro = h.attribute("name").value();
                break;
            }
            ++indice;
        }
        // Also reached when the matching sheet has no resolvable relationship id.
        if (idHoja.empty())
            return fallar(QStringLiteral("La plantilla %1 no tiene una hoja llamada «%2».")
                              .arg(nombreRuta(), nombreHoja));

        // External targets are skipped, since they are not parts inside the package.
        for (const Relacion& r : relaciones(relsLibro, carpetaDe(parteLibro))) {
            if (r.externa)
                continue;
            if (terminaEn(r.tipo, "/worksheet")) {
                if (idHoja == r.id)
                    parteHoja = r.parte;
                else
                    otrasHojas.push_back(r.parte);
            } else if (terminaEn(r.tipo, "/styles")) {
                parteEstilos = r.parte;
            } else if (terminaEn(r.tipo, "/sharedStrings")) {
                parteCadenas = r.parte;
            } else if (terminaEn(r.tipo, "/calcChain")) {
                parteCalc = r.parte;
            }
        }
        if (parteHoja.empty())
            return danada(QStringLiteral("la hoja «%1» no tiene contenido").arg(nombreHoja));
        if (!cargar(parteHoja, hoja.documento()))
            return false;
        // A sheet without shared strings is allowed; an existing but unreadable part still fails.
        if (!parteCadenas.empty() && !cargar(parteCadenas, hoja.cadenas()))
            return false;
        // Read now, so that a template whose borders or bold could not be drawn fails here
        // instead of giving a workbook without them.
        if (parteEstilos.empty())
            return danada(QStringLiteral("falta la parte de estilos"));
        if (!cargar(parteEstilos, estilos.documento()))
            return false;
        // Styles are prepared before the sheet, and both must succeed before the open is reported
        // as done.
        if (!estilos.preparar())
            return danada(QStringLiteral("la parte de estilos no es válida"));
        if (!hoja.preparar())
            return danada(QStringLiteral("la hoja no es una hoja de cálculo"));
        return true;
    }

    // The parts that differ from the template's, by name.
    std::map<std::string, std::string> cambios() {
        std::map<std::string, std::string> c;
        // The chosen worksheet is always written out, whether or not it was edited.
        c[parteHoja] = hoja.guardar(estilos);
        bool hayFormulas = hoja.hayFormulas();
        for (const std::string& otra : otrasHojas) {
            pugi::xml_document doc;
            // A sheet that cannot be read now keeps its template bytes.
            if (paquete.cargar(otra, doc) != Paquete::Lectura::Bien)
                continue; // left as it is
            bool formulas = false;
            // Only sheets that prepararOtraHoja reports as changed are replaced; the formula flag
            // is taken from every readable sheet either way.
            if (prepararOtraHoja(doc, hoja.activada(), formulas))
                c[otra] = serializar(doc);
            hayFormulas = hayFormulas || formulas;
        }

        pugi::xml_node raizLibro = libro.document_element();
        const std::string p = prefijoDe(raizLibro);
        bool libroCambiado = false;
        // Formulas anywhere make the workbook recalculate on opening, because no cached results
        // are written; calcPr is created in its schema position if absent.
        if (hayFormulas) {
            pugi::xml_node calc = hijo(raizLibro, "calcPr");
            if (!calc)
                calc = insertarEnOrden(raizLibro, p + "calcPr", kOrdenLibro);
            fijarAtributo(calc, "fullCalcOnLoad", "1");
            libroCambiado = true;
        }
        // Makes the chosen sheet the open tab; firstSheet is lowered when needed so that its tab
        // is scrolled into view.
        if (hoja.activada()) {
            pugi::xml_node vistas = hijo(raizLibro, "bookViews");
            if (!vistas)
                vistas = insertarEnOrden(raizLibro, p + "bookViews", kOrdenLibro);
            pugi::xml_node vista = hijo(vistas, "workbookView");
            if (!vista)
                vista = vistas.append_child((p + "workbookView").c_str());
            fijarAtributo(vista, "activeTab", std::to_string(indiceHoja).c_str());
            if (vista.attribute("firstSheet").as_int() > indiceHoja)
                fijarAtributo(vista, "firstSheet", std::to_string(indiceHoja).c_str());
            libroCambiado = true;
        }
        if (libroCambiado || nombresCambiados)
            c[parteLibro] = serializar(libro);
        if (estilos.modificados())
            c[parteEstilos] = serializar(estilos.documento());

        if (!parteCalc.empty()) {
            // Excel's calculation chain would name cells whose formulas changed; it rebuilds it.
            quitarRelaciones(relsLibro, "/calcChain");
            c[parteRelsLibro] = serializar(relsLibro);
            if (std::string tipos; paquete.tiposSin(parteCalc, tipos))
                c[kTiposContenido] = std::move(tipos);
        }
        return c;
    }

    // The workbook's names that belong to the worksheet or point at it.
    template <typename F> void recorrerNombres(F&& f) const {
        // Names without localSheetId are workbook-wide and pass, as do those local to this sheet;
        // callers still check which sheet the text points at.
        pugi::xml_node nombres = hijo(libro.document_element(), "definedNames");
        for (pugi::xml_node n = nombres.first_child(); n; n = n.next_sibling()) {
            if (!es(n, "definedName"))
                continue;
            const pugi::xml_attribute local = n.attribute("localSheetId");
            if (local && local.as_int() != indiceHoja)
                continue;
            f(n);
        }
    }

    // Each "Hoja!rango" of a name's comma-separated list that points at the worksheet.
    template <typename F>
    static std::string cadaRango(std::string_view texto, const std::string& nombreHoja, F&& f) {
        std::string out, hoja;
        size_t i = 0;
        // The <= visits the piece after a final comma too, so "a," yields "a" and an empty piece,
        // and the commas are rebuilt between pieces.
        while (i <= texto.size()) {
            size_t fin = texto.find(',', i);
            if (fin == std::string_view::npos)
                fin = texto.size();
            const std::string_view parte = texto.substr(i, fin - i);
            const size_t excl = finHoja(parte, hoja);
            // Example with nombreHoja "Hoja1": "Hoja1!$A$5:$B$9,Otra!$A$1" passes "$A$5:$B$9" to f
            // and copies "Otra!$A$1" unchanged; the prefix up to and including '!' is kept as
            // written.
            if (excl != std::string_view::npos &&
                QString::fromStdString(hoja).compare(QString::fromStdString(nombreHoja),
                                                     Qt::CaseInsensitive) == 0)
                out += std::string(parte.substr(0, excl + 1)) + f(parte.substr(excl + 1));
            else
                out += parte;
            if (fin < texto.size())
                out += ',';
            i = fin + 1;
        }
        return out;
    }

    void desplazarNombres(int antesDe, int cuantas) {
        recorrerNombres([&](pugi::xml_node n) {
            const std::string_view texto = n.text().get();
            const std::string nuevo = cadaRango(texto, hojaEnLibro, [&](std::string_view r) {
                return desplazarFilas(r, antesDe, cuantas);
            });
            // The text is only rewritten, and the workbook marked changed, when some range
            // actually moved.
            if (nuevo != texto) {
                n.text().set(nuevo.c_str());
                nombresCambiados = true;
            }
        });
    }

    bool filasDeNombre(const QString& buscado, int* desde, int* hasta) const {
        bool hallado = false;
        recorrerNombres([&](const pugi::xml_node& n) {
            // Only the first name that matches, case-insensitively, is considered; later
            // duplicates are ignored.
            if (hallado || QString::fromUtf8(n.attribute("name").value())
                                   .compare(buscado, Qt::CaseInsensitive) != 0)
                return;
            const std::string_view texto = n.text().get();
            std::string hoja;
            const size_t excl = finHoja(texto, hoja);
            // Only a single range on this sheet is accepted; a list of ranges or another sheet's
            // range yields false.
            if (excl == std::string_view::npos || texto.find(',') != std::string_view::npos ||
                QString::fromStdString(hoja).compare(QString::fromStdString(hojaEnLibro),
                                                     Qt::CaseInsensitive) != 0)
                return;
            const std::string_view rango = texto.substr(excl + 1);
            const size_t dos = rango.find(':');
            const int a = filaDe(rango.substr(0, dos));
            // A single cell gives one row: "$A$10" yields 10 to 10, "'Hoja 1'!$A$10:$K$20" yields
            // 10 to 20.
            const int b = dos == std::string_view::npos ? a : filaDe(rango.substr(dos + 1));
            // Whole-column ranges ("$A:$C") give row 0 and are rejected, as are reversed ranges;
            // on rejection *desde and *hasta are left untouched.
            if (a < 1 || b < a || b > 1048576)
                return;
            *desde = a;
            *hasta = b;
            hallado = true;
        });
        return hallado;
    }

    bool guardar(const platform::SalidaPermitida& salida) {
        // Cleared first, so error() after a successful save is empty.
        error.clear();
        if (!paquete.abierto())
            return fallar(QStringLiteral("No hay un libro abierto para guardar."));
        QString e;
        const bool ok = platform::escribirPorRuta(
            salida,
            [&](const QString& temporal, QString* motivo) {
                QString causa;
                // cambios() runs inside the write callback, so each save serialises the current
                // state of the sheet and workbook into the temporary file.
                if (paquete.guardarComo(temporal, cambios(), parteCalc, causa))
                    return true;
                *motivo = QStringLiteral("No se pudo guardar el libro %1: %2.")
                              .arg(QDir::toNativeSeparators(salida.ruta()), causa);
                return false;
            },
            &e);
        // On failure the message from escribirPorRuta becomes error() and false is returned.
        return ok || fallar(e);
    }
};

Libro::Libro() : d(std::make_unique<Impl>()) {}
Libro::~Libro() = default;

bool Libro::abrir(const QString& rutaPlantilla, const QString& nombreHoja) {
    // A fresh Impl drops any workbook opened before.
    d = std::make_unique<Impl>();
    if (d->abrir(rutaPlantilla, nombreHoja))
        return true;
    const QString e = d->error;
    // After a failed open only the message survives; the partly loaded package and documents are
    // discarded.
    d = std::make_unique<Impl>();
    d->error = e;
    return false;
}

QString Libro::error() const {
    return d->error;
}

QString Libro::texto(Celda c) const {
    return d->hoja.leer(c);
}

void Libro::escribir(Celda c, const QVariant& valor) {
    // An invalid or null QVariant empties the cell instead of writing text.
    if (!valor.isValid() || valor.isNull()) {
        d->hoja.vaciar(c);
        return;
    }
    switch (valor.typeId()) {
    // Bool is handled before the integer types, so it becomes a logical cell rather than 0 or 1.
    case QMetaType::Bool:
        d->hoja.logico(c, valor.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        // Every numeric type is written through double, so integers beyond 2^53 lose their exact
        // value.
        d->hoja.numero(c, valor.toDouble());
        return;
    default:
        // Anything else, dates included, is written as the text QVariant::toString gives it.
        d->hoja.texto(c, valor.toString());
    }
}

void Libro::escribirNumero(Celda c, double valor) {
    d->hoja.numero(c, valor);
}
void Libro::escribirTexto(Celda c, const QString& texto) {
    d->hoja.texto(c, texto);
}
void Libro::anexarTexto(Celda c, const QString& sufijo) {
    d->hoja.anexar(c, sufijo);
}
void Libro::vaciar(Celda c) {
    d->hoja.vaciar(c);
}
void Libro::escribirFormula(Celda c, const QString& formula) {
    d->hoja.formula(c, formula);
}
void Libro::bordesFinos(Celda desde, Celda hasta, unsigned lados) {
    d->hoja.bordesFinos(desde, hasta, lados, d->estilos);
}
void Libro::negrita(Celda c) {
    d->hoja.negrita(c, d->estilos);
}
void Libro::insertarFilas(int antesDe, int cuantas) {
    // Non-positive arguments do nothing at all, neither in the sheet nor in the names.
    if (antesDe < 1 || cuantas < 1)
        return;
    d->hoja.insertarFilas(antesDe, cuantas);
    // Names are shifted along with the sheet, so ranges such as those read by filasDeNombre keep
    // pointing at the same content.
    d->desplazarNombres(antesDe, cuantas);
}
void Libro::ocultarFilas(int desde, int hasta) {
    d->hoja.ocultarFilas(desde, hasta);
}
void Libro::ajustarAltoFilas(int desde, int hasta) {
    d->hoja.ajustarAltos(desde, hasta, d->estilos);
}
void Libro::ensancharColumnas(int desde, int hasta) {
    d->hoja.ensancharColumnas(desde, hasta, d->estilos);
}
void Libro::igualarAltoFilas(int desde, int hasta) {
    d->hoja.igualarAltos(desde, hasta);
}
void Libro::filasEnFlujo(int desde, int hasta, std::function<void(int a, int b)> llenar,
                         bool medir) {
    d->hoja.filasEnFlujo(desde, hasta, std::move(llenar), medir);
}
bool Libro::filasDeNombre(const QString& nombre, int* desde, int* hasta) const {
    return d->filasDeNombre(nombre, desde, hasta);
}
void Libro::completarEncabezados(const QString& marca, const QString& texto) {
    d->hoja.completarEncabezados(marca, texto);
}
void Libro::seleccionar(Celda c) {
    d->hoja.seleccionar(c);
}
void Libro::proteger(const QString& clave) {
    d->hoja.proteger(clave);
}
bool Libro::guardarComo(const platform::SalidaPermitida& salida) {
    return d->guardar(salida);
}

QString Libro::hashClave(const QString& clave) {
    // Low byte of each character, last character first, the length last; 15-bit rotation.
    const QString c = clave.left(255);
    unsigned v = 0;
    // Runs one step past index 0: at i == -1 the length is folded in instead of a character. For
    // "A": v becomes 0x41, then rotates to 0x82 and is xored with length 1 to give 0x83, and 0x83
    // ^ 0xCE4B gives "CEC8".
    for (qsizetype i = c.size() - 1; i >= -1; --i) {
        const unsigned byte = i >= 0 ? (c[i].unicode() & 0xFFu) : unsigned(c.size());
        // A left rotation within 15 bits: bit 14 moves to bit 0 and the rest shift up, so v never
        // exceeds 0x7FFF before the final xor.
        v = ((v >> 14) & 1u) | ((v << 1) & 0x7FFFu);
        v ^= byte;
    }
    v ^= 0xCE4Bu;
    // Always four uppercase hex digits, zero-padded.
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace formatos
