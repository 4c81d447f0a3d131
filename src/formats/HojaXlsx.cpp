#include "formats/HojaXlsx.h"

#include "formats/ListaProblemas.h"
#include "formats/libro/Lectura.h"
#include "formats/libro/Paquete.h"
#include "formats/libro/Xml.h"

#include <QDate>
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
using libro::decodificarEscapes;
using libro::es;
using libro::hijo;
using libro::relacionesDe;
using libro::terminaEn;

constexpr unsigned kOpcionesXml = pugi::parse_default | pugi::parse_ws_pcdata_single;
constexpr std::size_t kTrozo = 64 * 1024;
constexpr const char* kNsEstricto = "http://purl.oclc.org/ooxml/spreadsheetml/main";

// Text of a shared or inline string: its <t>, or the <t> of every run; phonetic runs skipped.
QString textoDe(const pugi::xml_node& cadena) {
    QString t;
    for (pugi::xml_node h = cadena.first_child(); h; h = h.next_sibling()) {
        if (es(h, "t")) {
            t += QString::fromUtf8(h.text().get());
        } else if (es(h, "r")) {
            if (pugi::xml_node tr = hijo(h, "t"))
                t += QString::fromUtf8(tr.text().get());
        }
        if (t.size() > LectorTabla::kMaximoCelda)
            break;
    }
    t = decodificarEscapes(t);
    if (t.size() > LectorTabla::kMaximoCelda)
        t.truncate(LectorTabla::kMaximoCelda + 1);
    return t;
}

// "AB12" -> 28; 0 when there are no letters.
int columnaDe(const char* ref) {
    int c = 0;
    for (; *ref >= 'A' && *ref <= 'Z'; ++ref) {
        c = c * 26 + (*ref - 'A' + 1);
        if (c > LectorTabla::kMaximoColumnas)
            return LectorTabla::kMaximoColumnas + 1;
    }
    return c;
}

// Whether a number format shows a date or a time: the built-in date formats, or a format code
// with day, month, year, hour or second letters outside quoted text and [colour] brackets.
bool esFormatoFecha(int id, const std::string& codigo) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58))
        return true;
    bool entreComillas = false;
    bool entreCorchetes = false;
    for (std::size_t i = 0; i < codigo.size(); ++i) {
        const char c = codigo[i];
        if (entreComillas) {
            entreComillas = c != '"';
        } else if (entreCorchetes) {
            entreCorchetes = c != ']';
        } else if (c == '"') {
            entreComillas = true;
        } else if (c == '[') {
            entreCorchetes = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i; // the next character is literal, or a padding character
        } else if (std::strchr("dDmMyYhHsS", c)) {
            return true;
        }
    }
    return false;
}

// As a Spanish spreadsheet shows a number in a general format: up to 15 significant digits,
// decimal comma, no grouping.
QString textoNumero(double v) {
    if (!std::isfinite(v))
        return {};
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// textoNumero of the number `v` writes, when `v` is already that text but for its decimal
// point: a plain decimal of at most 15 significant digits, no exponent, no superfluous zero, not
// below 0,1. Any such decimal survives the trip through a double unchanged, so the answer is
// the same; the conversion, far slower, is what most of a sheet's cells would cost.
bool textoNumeroDirecto(const char* v, std::size_t n, QString& salida) {
    const auto digito = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = v[0] == '-' ? 1 : 0;
    const std::size_t inicio = i;
    while (i < n && digito(v[i]))
        ++i;
    const std::size_t entero = i - inicio;
    if (entero == 0 || (entero > 1 && v[inicio] == '0'))
        return false;
    std::size_t fraccion = 0;
    if (i < n && v[i] == '.') {
        const std::size_t desde = ++i;
        while (i < n && digito(v[i]))
            ++i;
        fraccion = i - desde;
        if (fraccion == 0 || v[i - 1] == '0')
            return false;
    }
    if (i != n)
        return false;
    const bool cero = entero == 1 && v[inicio] == '0';
    if (cero && (fraccion == 0 ? inicio > 0 : v[inicio + 2] == '0'))
        return false; // "-0", and 0,0x, which may be shown with an exponent
    if ((cero ? 0 : entero) + fraccion > 15)
        return false;
    salida = QString::fromLatin1(v, qsizetype(n));
    if (fraccion > 0)
        salida[qsizetype(n - fraccion - 1)] = QLatin1Char(',');
    return true;
}

QString textoFecha(double serie, bool base1904) {
    double dias = std::floor(serie);
    int segundos = int(std::lround((serie - dias) * 86400.0));
    if (segundos == 86400) {
        dias += 1;
        segundos = 0;
    }
    // The 1900 system counts a 29 February 1900 that never was: serials below 60 are one day
    // later than the plain count from 30 December 1899.
    const QDate base = base1904    ? QDate(1904, 1, 1)
                       : dias < 60 ? QDate(1899, 12, 31)
                                   : QDate(1899, 12, 30);
    if (dias < 0 || dias > 2958465)
        return textoNumero(serie);
    QString texto = base.addDays(qint64(dias)).toString(QStringLiteral("dd-MM-yyyy"));
    if (segundos != 0)
        texto += QLatin1Char(' ') +
                 QTime(0, 0).addSecs(segundos).toString(segundos % 60 ? QStringLiteral("HH:mm:ss")
                                                                      : QStringLiteral("HH:mm"));
    return texto;
}

// Hands out, piece by piece, the complete <elemento> children of the first <contenedor> of a
// part (the <row>s of <sheetData>, the <si>s of <sst>), inflating only what the next piece
// needs. pugixml builds a whole tree, so each piece is parsed as a fragment of its own. The
// bytes really inflated are counted against the part's bound and its declared size.
class Trozos {
public:
    ~Trozos() { cerrar(); }

    // `nombre` is what one element is to the user ("una fila").
    bool abrir(zip_t* zip, zip_uint64_t indice, zip_uint64_t tamano, zip_uint64_t maximo,
               const char* contenedor, const char* elemento, const char* nombre, QString& error) {
        tamano_ = tamano;
        contenedor_ = contenedor;
        elemento_ = elemento;
        nombre_ = nombre;
        if (tamano > maximo)
            return excedido(error, QStringLiteral("mide más de %1 sin comprimir; el máximo es %1")
                                       .arg(libro::megas(maximo)));
        archivo_ = zip_fopen_index(zip, indice, 0);
        if (!archivo_) {
            error = QStringLiteral("no se puede descomprimir");
            return false;
        }
        return true;
    }

    void cerrar() {
        if (archivo_)
            zip_fclose(archivo_);
        archivo_ = nullptr;
    }

    double avance() const { return tamano_ ? double(leidos_) / double(tamano_) : 1.0; }
    // Whether the last failure was a bound rather than damage.
    bool limite() const { return limite_; }

    // The next piece in `doc`; false at the end, or with `error` set on a failure.
    bool siguiente(pugi::xml_document& doc, QString& error) {
        for (;;) {
            if (estado_ == Estado::Fin)
                return false;
            if (estado_ == Estado::Buscando) {
                if (buscarContenedor())
                    continue;
                if (agotado_) {
                    estado_ = Estado::Fin;
                    return false;
                }
            } else {
                // Only the new part is searched, so a long element costs no rescans.
                std::size_t corte = std::string::npos;
                const bool ultimo = explorar(revisado_ > kSolape ? revisado_ - kSolape : 0, corte);
                if (corte != std::string::npos) {
                    const libro::MedidaXml medida = libro::medirXml(buf_.data(), corte);
                    if (medida.memoria > libro::kMaximoMemoriaXml)
                        return excedido(error,
                                        QStringLiteral("tiene XML que necesitaría más de %1 de "
                                                       "memoria para leerse; el máximo es %1")
                                            .arg(libro::megas(libro::kMaximoMemoriaXml)));
                    // Time goes with the tags parsed and walked more than with the bytes.
                    etiquetas_ += medida.etiquetas;
                    if (etiquetas_ > HojaXlsx::kMaximoEtiquetas)
                        return excedido(error, QStringLiteral("tiene más de %1 de etiquetas "
                                                              "XML; el máximo es %1")
                                                   .arg(cantidad(HojaXlsx::kMaximoEtiquetas)));
                    const pugi::xml_parse_result r =
                        doc.load_buffer(buf_.data(), corte, kOpcionesXml | pugi::parse_fragment,
                                        pugi::encoding_utf8);
                    if (!r) {
                        error = QStringLiteral("el contenido no es XML válido");
                        return false;
                    }
                    if (ultimo) {
                        estado_ = Estado::Fin;
                        buf_.clear();
                        cerrar();
                    } else {
                        buf_.erase(0, corte);
                    }
                    revisado_ = buf_.size();
                    return true;
                }
                revisado_ = buf_.size();
                if (agotado_) {
                    error = QStringLiteral("el contenido está incompleto");
                    return false;
                }
                if (buf_.size() > HojaXlsx::kMaximoElemento)
                    return excedido(error, QStringLiteral("tiene %1 de más de %2; el máximo es %2")
                                               .arg(QLatin1String(nombre_),
                                                    libro::megas(HojaXlsx::kMaximoElemento)));
            }
            if (!leerMas(error))
                return false;
        }
    }

private:
    static constexpr std::size_t kSolape = 64;
    enum class Estado { Buscando, Dentro, Fin };

    bool excedido(QString& error, const QString& motivo) {
        error = motivo;
        limite_ = true;
        return false;
    }

    bool leerMas(QString& error) {
        if (!archivo_) {
            error = QStringLiteral("no se puede descomprimir");
            return false;
        }
        const std::size_t antes = buf_.size();
        buf_.resize(antes + kTrozo);
        const zip_int64_t n = zip_fread(archivo_, buf_.data() + antes, kTrozo);
        if (n < 0) {
            buf_.resize(antes);
            error = QStringLiteral("no se pudo descomprimir (el archivo está dañado o incompleto)");
            return false;
        }
        buf_.resize(antes + std::size_t(n));
        leidos_ += zip_uint64_t(n);
        agotado_ = n == 0;
        // The directory's size is checked by libzip only at the end: a stream that inflates
        // past it is stopped here, before it is parsed.
        if (leidos_ > tamano_) {
            error = QStringLiteral("no se pudo descomprimir (el archivo está dañado o incompleto)");
            return false;
        }
        return true;
    }

    // One pass over buf_ from `desde`. true when the container's end tag is there, `corte` then
    // its position; else `corte` is where the complete elements end: after the last end tag of
    // one, or before the last start tag of one (an empty element has no end tag: <row r="9"/>);
    // npos when neither is there.
    bool explorar(std::size_t desde, std::size_t& corte) const {
        const char* datos = buf_.data();
        const std::size_t n = buf_.size();
        for (std::size_t i = desde; i < n; ++i) {
            const void* p = std::memchr(datos + i, '<', n - i);
            if (!p)
                break;
            i = std::size_t(static_cast<const char*>(p) - datos);
            if (coincide(i, cierreContenedor_)) {
                corte = i;
                return true;
            }
            if (coincide(i, cierreElemento_)) {
                corte = i + cierreElemento_.size();
            } else if (i > 0 && coincide(i, aperturaElemento_)) {
                const std::size_t despues = i + aperturaElemento_.size();
                if (despues < n && std::strchr(" \t\r\n/>", datos[despues]))
                    corte = i;
            }
        }
        return false;
    }

    // Whether buf_ holds `patron` (three bytes or more) at `i`; two bytes compared first, since
    // nearly every tag in a sheet is some other one.
    bool coincide(std::size_t i, const std::string& patron) const {
        return buf_.size() - i >= patron.size() && buf_[i + 1] == patron[1] &&
               buf_[i + 2] == patron[2] &&
               std::memcmp(buf_.data() + i, patron.data(), patron.size()) == 0;
    }

    static bool caracterDeNombre(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    }

    // Finds the container's start tag, with whatever namespace prefix it has, and moves past it.
    bool buscarContenedor() {
        std::size_t i = 0;
        while ((i = buf_.find(contenedor_, i)) != std::string::npos) {
            const std::size_t despues = i + contenedor_.size();
            std::size_t inicio = i;
            if (inicio > 0 && buf_[inicio - 1] == ':') {
                --inicio;
                while (inicio > 0 && caracterDeNombre(buf_[inicio - 1]))
                    --inicio;
            }
            const bool abre = inicio > 0 && buf_[inicio - 1] == '<';
            if (abre && despues < buf_.size() && std::strchr(" \t\r\n/>", buf_[despues])) {
                const std::size_t mayor = buf_.find('>', despues);
                if (mayor == std::string::npos)
                    return false; // the tag goes on in the next piece
                const std::string prefijo = buf_.substr(inicio, i - inicio);
                aperturaElemento_ = "<" + prefijo + elemento_;
                cierreElemento_ = "</" + prefijo + elemento_ + ">";
                cierreContenedor_ = "</" + prefijo + contenedor_ + ">";
                estado_ = buf_[mayor - 1] == '/' ? Estado::Fin : Estado::Dentro;
                buf_.erase(0, mayor + 1);
                revisado_ = 0;
                return true;
            }
            if (abre && despues >= buf_.size())
                return false;
            i = despues;
        }
        // What comes before the container is not needed; keep only what may start its tag.
        if (buf_.size() > kTrozo)
            buf_.erase(0, buf_.size() - kSolape);
        return false;
    }

    zip_file_t* archivo_ = nullptr;
    zip_uint64_t tamano_ = 0;
    zip_uint64_t leidos_ = 0;
    std::uint64_t etiquetas_ = 0;
    bool limite_ = false;
    const char* nombre_ = "";
    bool agotado_ = false;
    Estado estado_ = Estado::Buscando;
    std::string buf_;
    std::size_t revisado_ = 0; // buf_ up to here holds no tag sought
    std::string contenedor_;
    std::string elemento_;
    std::string aperturaElemento_;
    std::string cierreElemento_;
    std::string cierreContenedor_;
};

} // namespace

struct HojaXlsx::Impl {
    zip_t* zip = nullptr;
    QString error;
    QString nombreHoja;
    std::string parteHoja;

    // Shared strings, one after another in one text: far fewer allocations than a list.
    QString textos;
    std::vector<qsizetype> inicios{0};
    std::vector<char> xfFecha; // per cell format: shows a date
    bool base1904 = false;

    Trozos filas;
    pugi::xml_document trozo; // the piece of rows at hand
    pugi::xml_node cursor;    // its next node to look at
    qint64 ultimaFila = 0;
    qint64 filasVistas = 0;                      // <row> elements, blank ones included
    qint64 caracteresHoja = 0;                   // of the cells read so far
    std::vector<std::pair<int, QString>> celdas; // of the row at hand, reused

    ~Impl() {
        filas.cerrar();
        if (zip)
            zip_discard(zip);
    }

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
        if (!limite)
            return danada(parte, motivo);
        return fallar(
            QStringLiteral("la parte %1 del libro %2").arg(QString::fromStdString(parte), motivo));
    }

    bool estadistica(const std::string& parte, zip_stat_t& st) {
        zip_stat_init(&st);
        return zip_stat(zip, parte.c_str(), ZIP_FL_NOCASE, &st) == 0 &&
               (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_INDEX);
    }

    bool cargar(const std::string& parte, pugi::xml_document& doc) {
        zip_stat_t st;
        if (!estadistica(parte, st))
            return danada(parte, QStringLiteral("falta"));
        std::string datos;
        QString motivo;
        if (!libro::leerEntera(zip, st.index, kMaximoParteEntera, datos, motivo))
            return fallaParte(parte, motivo, st.size > kMaximoParteEntera);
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
        for (const libro::Relacion& r : libro::relaciones(doc, carpetaDe(fuente)))
            if (!r.externa)
                salida[r.id] = {r.tipo, r.parte};
        return true;
    }

    bool abrir(const QString& ruta, const QString& preferida) {
        int codigo = 0;
        zip = zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &codigo);
        if (!zip)
            return fallar(codigo == ZIP_ER_OPEN || codigo == ZIP_ER_READ
                              ? QStringLiteral("no se puede leer")
                              : QStringLiteral("no es un libro .xlsx legible: el archivo está "
                                               "dañado o incompleto"));
        const QString entradas = libro::revisarEntradas(zip);
        if (!entradas.isEmpty())
            return fallar(entradas);

        std::map<std::string, std::pair<std::string, std::string>> paquete;
        zip_stat_t st;
        if (!estadistica("_rels/.rels", st))
            return fallar(QStringLiteral("no es un libro de Excel (.xlsx)"));
        if (!relaciones("", paquete))
            return false;
        std::string parteLibro;
        for (const auto& [id, r] : paquete)
            if (terminaEn(r.first, "/officeDocument"))
                parteLibro = r.second;
        if (parteLibro.empty() || !estadistica(parteLibro, st))
            return fallar(QStringLiteral("no es un libro de Excel (.xlsx)"));

        pugi::xml_document libro;
        if (!cargar(parteLibro, libro))
            return false;
        const pugi::xml_node raiz = libro.document_element();
        if (std::strcmp(raiz.attribute("xmlns").value(), kNsEstricto) == 0)
            return fallar(QStringLiteral("usa el formato «Strict Open XML», que no se admite: "
                                         "guárdelo como «Libro de Excel (.xlsx)»"));
        const pugi::xml_node propiedades = hijo(raiz, "workbookPr");
        base1904 = propiedades.attribute("date1904").as_bool();

        std::map<std::string, std::pair<std::string, std::string>> delLibro;
        if (!relaciones(parteLibro, delLibro))
            return false;
        const QString clavePreferida = claveComparacion(preferida);
        QString primeraNombre;
        std::string primeraParte;
        for (pugi::xml_node h : hijo(raiz, "sheets").children()) {
            if (!es(h, "sheet"))
                continue;
            std::string id;
            for (pugi::xml_attribute a : h.attributes())
                if (terminaEn(a.name(), ":id"))
                    id = a.value();
            const auto r = delLibro.find(id);
            if (r == delLibro.end() || !terminaEn(r->second.first, "/worksheet"))
                continue;
            const QString nombre = QString::fromUtf8(h.attribute("name").value());
            if (claveComparacion(nombre) == clavePreferida) {
                nombreHoja = nombre;
                parteHoja = r->second.second;
                break;
            }
            const std::string_view estado = h.attribute("state").value();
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

        for (const auto& [id, r] : delLibro) {
            if (terminaEn(r.first, "/sharedStrings") && !leerTextos(r.second))
                return false;
            if (terminaEn(r.first, "/styles") && !leerEstilos(r.second))
                return false;
        }
        if (!estadistica(parteHoja, st))
            return danada(parteHoja, QStringLiteral("falta"));
        QString motivo;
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
        if (!motivo.isEmpty())
            return fallaParte(parte, motivo, trozos.limite());
        return true;
    }

    bool leerEstilos(const std::string& parte) {
        pugi::xml_document doc;
        if (!cargar(parte, doc))
            return false;
        std::map<int, std::string> propios;
        for (pugi::xml_node f : hijo(doc.document_element(), "numFmts").children())
            if (es(f, "numFmt"))
                propios[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
        for (pugi::xml_node xf : hijo(doc.document_element(), "cellXfs").children()) {
            if (!es(xf, "xf"))
                continue;
            const int id = xf.attribute("numFmtId").as_int();
            const auto p = propios.find(id);
            xfFecha.push_back(esFormatoFecha(id, p == propios.end() ? std::string() : p->second));
        }
        return true;
    }

    bool valor(const pugi::xml_node& c, std::string_view tipo, unsigned estilo, QString& salida) {
        if (tipo == "inlineStr") {
            salida = textoDe(hijo(c, "is"));
            return true;
        }
        const char* v = hijo(c, "v").text().get();
        const std::size_t largo = std::strlen(v);
        if (tipo == "s") {
            std::size_t i = 0;
            const auto [fin, ec] = std::from_chars(v, v + largo, i);
            if (ec != std::errc() || fin != v + largo || i + 1 >= inicios.size())
                return danada(
                    parteHoja,
                    QStringLiteral("nombra un texto que no existe (fila %1)").arg(ultimaFila));
            salida = textos.mid(inicios[i], inicios[i + 1] - inicios[i]);
        } else if (tipo == "b") {
            salida =
                std::strcmp(v, "1") == 0 ? QStringLiteral("VERDADERO") : QStringLiteral("FALSO");
        } else if (tipo == "d") {
            const QDateTime f = QDateTime::fromString(QString::fromUtf8(v), Qt::ISODate);
            salida = f.isValid()
                         ? f.toString(f.time() == QTime(0, 0) ? QStringLiteral("dd-MM-yyyy")
                                                              : QStringLiteral("dd-MM-yyyy HH:mm"))
                         : QString::fromUtf8(v);
        } else if (tipo == "str" || tipo == "e") {
            salida = decodificarEscapes(QString::fromUtf8(v));
            if (salida.size() > LectorTabla::kMaximoCelda)
                salida.truncate(LectorTabla::kMaximoCelda + 1);
        } else if (largo == 0) {
            salida.clear();
        } else {
            const bool fecha = estilo < xfFecha.size() && xfFecha[estilo];
            if (!fecha && textoNumeroDirecto(v, largo, salida))
                return true;
            double numero = 0;
            const auto [fin, ec] = std::from_chars(v, v + largo, numero);
            if (ec != std::errc() || fin != v + largo) {
                salida = QString::fromUtf8(v).left(LectorTabla::kMaximoCelda + 1);
                return true;
            }
            salida = fecha ? textoFecha(numero, base1904) : textoNumero(numero);
        }
        return true;
    }

    // The row `fila`: its cells with a value, by column. false on a failure.
    bool leerFila(const pugi::xml_node& xml, FilaTabla& fila, bool& algo) {
        if (++filasVistas > LectorTabla::kMaximoFilas)
            return fallar(QStringLiteral("la hoja tiene más de %1 filas; el máximo es %1")
                              .arg(cantidad(LectorTabla::kMaximoFilas)));
        const qint64 r = xml.attribute("r").as_llong();
        ultimaFila = r > 0 ? r : ultimaFila + 1;
        fila.numero = ultimaFila;
        fila.celdas.clear();
        fila.defecto.clear();
        celdas.clear();
        algo = false;
        int columna = 0;
        qsizetype cuenta = 0;
        qsizetype caracteres = 0;
        bool enOrden = true;
        for (pugi::xml_node c : xml.children()) {
            if (!es(c, "c"))
                continue;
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
                if (n[0] == '\0' || n[1] != '\0')
                    continue;
                if (n[0] == 'r' && !ref)
                    ref = a;
                else if (n[0] == 't' && !tipo)
                    tipo = a;
                else if (n[0] == 's' && !estilo)
                    estilo = a;
            }
            const int k = columnaDe(ref.value());
            columna = k > 0 ? k : columna + 1;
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
            enOrden = enOrden && (celdas.empty() || celdas.back().first < columna);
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
        for (auto& [k, texto] : celdas)
            fila.celdas.poner(k - 1, std::move(texto));
        return true;
    }

    bool siguiente(FilaTabla& fila) {
        for (;;) {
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
            cursor = cursor.next_sibling();
            if (!es(xml, "row"))
                continue;
            bool algo = false;
            if (!leerFila(xml, fila, algo))
                return false;
            if (algo)
                return true;
        }
    }
};

HojaXlsx::HojaXlsx() : d(std::make_unique<Impl>()) {}
HojaXlsx::~HojaXlsx() = default;

bool HojaXlsx::abrir(const QString& ruta, const QString& preferida) {
    d = std::make_unique<Impl>();
    return d->abrir(ruta, preferida);
}

bool HojaXlsx::siguiente(FilaTabla& fila) {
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
