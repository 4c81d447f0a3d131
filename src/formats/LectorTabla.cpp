/*
 * Reads a table row by row from either an .xlsx workbook or a delimited text file behind one
 * LectorTabla interface. abrir looks at the first four bytes. A zip header picks FuenteLibro,
 * which wraps HojaXlsx and prefers a sheet named «Campaña». Anything else goes to FuenteTexto,
 * which settles the encoding from a byte-order mark or a scan of the whole file, then the
 * separator from the header line, and then decodes the file a piece at a time. Both fill a
 * FilaTabla whose CeldasFila keeps only the cells present, with their positions. claveComparacion
 * and claveTramo build keys that ignore case, accents and spacing.
 */
#include "formats/LectorTabla.h"

#include "formats/HojaXlsx.h"
#include "formats/ListaProblemas.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace formatos {

namespace {

// Bytes read from the file at a time, both while detecting the encoding and while decoding.
constexpr qint64 kTrozo = 64 * 1024;

// The order matches the nombres array in descripcion, which int(codificacion_) indexes.
enum class Codificacion { Utf8, Utf16LE, Utf16BE, Windows1252 };

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; its five unused codes keep their C1
// value, so they reach the caller as control characters.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// What a pass over the bytes tells of UTF-8: whether all of it is valid, and whether it holds
// any valid multi-byte sequence (the mark of text that was UTF-8 at least in part).
struct RevisionUtf8 {
    bool valido = true;
    bool multibyte = false;
    // The state carries across calls to revisar, so a sequence split between two 64 KiB pieces is
    // still checked whole.
    int pendientes = 0;  // continuation bytes still expected
    unsigned minimo = 0; // smallest code point the current sequence may encode
    // The code point built from the sequence so far.
    unsigned acumulado = 0;

    void revisar(const char* datos, qint64 n) {
        for (qint64 i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(datos[i]);
            if (pendientes > 0) {
                // The byte is not taken as a continuation; it falls through and is judged again as
                // a possible lead byte.
                if ((b & 0xC0) != 0x80) {
                    valido = false;
                    pendientes = 0;
                } else {
                    acumulado = (acumulado << 6) | (b & 0x3F);
                    if (--pendientes == 0) {
                        // Overlong forms, values past the Unicode range and surrogates are
                        // invalid. For example, C0 80 encodes 0, which is below the minimum of
                        // 0x80 for two bytes.
                        if (acumulado < minimo || acumulado > 0x10FFFF ||
                            (acumulado >= 0xD800 && acumulado <= 0xDFFF))
                            valido = false;
                        else
                            multibyte = true;
                    }
                    continue;
                }
            }
            // ASCII bytes never set multibyte.
            if (b < 0x80)
                continue;
            if ((b & 0xE0) == 0xC0) {
                pendientes = 1;
                minimo = 0x80;
                acumulado = b & 0x1F;
            } else if ((b & 0xF0) == 0xE0) {
                pendientes = 2;
                minimo = 0x800;
                acumulado = b & 0x0F;
            } else if ((b & 0xF8) == 0xF0) {
                pendientes = 3;
                minimo = 0x10000;
                acumulado = b & 0x07;
            } else {
                // A continuation byte with no lead, or a lead of five or more bytes.
                valido = false;
            }
        }
    }
};

QString nombreSeparador(QChar s) {
    // A tab is named in words because it cannot be seen between guillemets.
    if (s == u'\t')
        return QStringLiteral("tabuladores");
    return QStringLiteral("«%1»").arg(s);
}

} // namespace

QString claveComparacion(const QString& texto) {
    // For example, " Campaña  Norte" becomes "campana norte". NFD splits ñ into n plus a combining
    // tilde, the mark is dropped, letters are case-folded, and simplified trims the ends and joins
    // runs of blanks.
    const QString descompuesto = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(descompuesto.size());
    for (const QChar c : descompuesto)
        if (c.category() != QChar::Mark_NonSpacing)
            r.append(c.toCaseFolded());
    return r.simplified();
}

namespace {

// claveComparacion of `texto` appended to `clave`; plain ASCII text (most street names, and a
// campaign or an upgrade compares tens of thousands of them) is lowered and its blanks joined
// in one pass, which is what the decomposition, folding and simplifying give it.
void anexarClave(QString& clave, const QString& texto) {
    // The start is kept so the non-ASCII fallback can undo the partial ASCII work.
    const qsizetype inicio = clave.size();
    bool blanco = true; // at the start, as after a blank: leading blanks are dropped
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        // Any non-ASCII character sends the whole text through claveComparacion instead.
        if (u >= 0x80) {
            clave.truncate(inicio);
            clave += claveComparacion(texto);
            return;
        }
        // Space and \t through \r are the ASCII whitespace that simplified() treats as blanks.
        if (u == u' ' || (u >= u'\t' && u <= u'\r')) {
            blanco = true;
            continue;
        }
        // A single space goes only between words: "  Gran   Via " gives "gran via".
        if (blanco && clave.size() > inicio)
            clave += u' ';
        blanco = false;
        clave += u >= u'A' && u <= u'Z' ? QChar(u + 32) : c;
    }
}

} // namespace

QString claveTramo(const QString& calle, const QString& calzada, const QString& desde,
                   const QString& hasta) {
    QString clave;
    clave.reserve(calle.size() + calzada.size() + desde.size() + hasta.size() + 3);
    anexarClave(clave, calle);
    // Blanks inside a part end up as single spaces in both paths, so the tabs are the only tabs in
    // the key and the four parts cannot run together.
    for (const QString* parte : {&calzada, &desde, &hasta}) {
        clave += u'\t';
        anexarClave(clave, *parte);
    }
    return clave;
}

const QString& CeldasFila::at(qsizetype i) const {
    static const QString vacio;
    // An index out of range returns a shared empty string, so at() works for every index.
    if (i < 0 || i >= ancho_)
        return vacio;
    // Positions strictly rise, so when the count equals the width every position is present and
    // the index is direct.
    if (celdas_.size() == ancho_) // every position present, as in a line of text
        return celdas_.at(i).texto;
    // A sparse row is searched by binary search, which relies on rising positions.
    const auto c = std::lower_bound(celdas_.cbegin(), celdas_.cend(), i,
                                    [](const Celda& a, qsizetype p) { return a.posicion < p; });
    return c != celdas_.cend() && c->posicion == i ? c->texto : vacio;
}

void CeldasFila::clear() {
    celdas_.clear();
    ancho_ = 0;
}

void CeldasFila::append(const QString& texto) {
    celdas_.append({ancho_, texto});
    ++ancho_;
}

void CeldasFila::poner(qsizetype posicion, QString texto) {
    // Gaps left between positions are absent cells, which at() and lista() read as empty.
    Q_ASSERT(posicion >= ancho_);
    celdas_.append({posicion, std::move(texto)});
    ancho_ = posicion + 1;
}

QStringList CeldasFila::lista() const {
    // Positions with no cell stay empty strings.
    QStringList l(ancho_);
    for (const Celda& c : celdas_)
        l[c.posicion] = c.texto;
    return l;
}

bool CeldasFila::operator==(const QStringList& otra) const {
    // An absent cell compares equal to an empty string in the list.
    if (otra.size() != ancho_)
        return false;
    for (qsizetype i = 0; i < ancho_; ++i)
        if (at(i) != otra.at(i))
            return false;
    return true;
}

class LectorTabla::Fuente {
public:
    virtual ~Fuente() = default;
    // Returns false both at the end and on a failure; error is set only on a failure.
    virtual bool siguiente(FilaTabla& fila, QString& error) = 0;
    virtual bool esLibro() const = 0;
    virtual QString descripcion() const = 0;
    virtual double avance() const = 0;
};

namespace {

class FuenteLibro : public LectorTabla::Fuente {
public:
    bool abrir(const QString& ruta, QString& error) {
        // A sheet with this name is preferred over the first visible one.
        if (hoja_.abrir(ruta, QStringLiteral("Campaña")))
            return true;
        error = hoja_.error();
        return false;
    }
    bool siguiente(FilaTabla& fila, QString& error) override {
        if (hoja_.siguiente(fila))
            return true;
        // At the end of the sheet, HojaXlsx::error() is empty, so the reader's error stays empty.
        error = hoja_.error();
        return false;
    }
    bool esLibro() const override { return true; }
    QString descripcion() const override {
        return QStringLiteral("hoja «%1»").arg(hoja_.nombreHoja());
    }
    double avance() const override { return hoja_.avance(); }

private:
    HojaXlsx hoja_;
};

// Delimited text, decoded a piece at a time; a record may span lines inside quotes.
class FuenteTexto : public LectorTabla::Fuente {
public:
    bool abrir(const QString& ruta, QString& error) {
        archivo_.setFileName(ruta);
        if (!archivo_.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("no se puede leer");
            return false;
        }
        tamano_ = archivo_.size();
        // peek does not move the position; 8 bytes cover the longest signature checked below.
        const QByteArray inicio = archivo_.peek(8);
        qint64 marca = 0;
        if (inicio.startsWith("\xEF\xBB\xBF")) {
            codificacion_ = Codificacion::Utf8;
            marca = 3;
        } else if (inicio.startsWith("\xFF\xFE")) {
            codificacion_ = Codificacion::Utf16LE;
            marca = 2;
        } else if (inicio.startsWith("\xFE\xFF")) {
            codificacion_ = Codificacion::Utf16BE;
            marca = 2;
        } else if (inicio.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
            error = QStringLiteral("es un libro de Excel antiguo (.xls) o protegido con "
                                   "contraseña: guárdelo como «Libro de Excel (.xlsx)» sin "
                                   "contraseña o como CSV");
            return false;
        } else if (!detectarSinMarca(error)) {
            return false;
        }
        // Skips the mark, or returns to the start after detection without a mark.
        if (!archivo_.seek(marca)) {
            error = QStringLiteral("no se puede leer");
            return false;
        }
        // The mark counts as read, so avance reaches 1 at the end of the file.
        leidos_ = marca;
        switch (codificacion_) {
        case Codificacion::Utf8:
            decodificador_.emplace(QStringDecoder::Utf8);
            break;
        case Codificacion::Utf16LE:
            decodificador_.emplace(QStringDecoder::Utf16LE);
            break;
        case Codificacion::Utf16BE:
            decodificador_.emplace(QStringDecoder::Utf16BE);
            break;
        case Codificacion::Windows1252:
            // Windows-1252 has no decoder here; rellenar maps its bytes one by one.
            break;
        }
        // The header is decoded into buf_ without moving pos_, so the first record still reads it.
        return detectarSeparador(error);
    }

    bool siguiente(FilaTabla& fila, QString& error) override {
        for (;;) {
            if (!leerRegistro(fila, error))
                return false;
            // Blank records count too, so a file of empty lines still reaches the maximum.
            if (++registros_ > LectorTabla::kMaximoFilas) {
                error = QStringLiteral("el archivo tiene más de %1 filas; el máximo es %1")
                            .arg(cantidad(LectorTabla::kMaximoFilas));
                return false;
            }
            // A record made only of blank cells is skipped unless it carries a defecto, such as
            // unclosed quotes.
            for (const CeldasFila::Celda& c : fila.celdas.presentes())
                if (!c.texto.trimmed().isEmpty())
                    return true;
            if (!fila.defecto.isEmpty())
                return true;
        }
    }

    bool esLibro() const override { return false; }

    QString descripcion() const override {
        static const char* const nombres[] = {"UTF-8", "UTF-16 LE", "UTF-16 BE", "Windows-1252"};
        return QStringLiteral("%1, separado por %2")
            .arg(QLatin1String(nombres[int(codificacion_)]), nombreSeparador(separador_));
    }

    // An empty file reports the reading as complete.
    double avance() const override { return tamano_ ? double(leidos_) / double(tamano_) : 1.0; }

private:
    // No byte-order mark: UTF-8 when every byte sequence is valid UTF-8, else Windows-1252. A
    // file that is partly valid UTF-8 was damaged by a mix of programs: reading it either way
    // would store wrong letters, so it is refused.
    bool detectarSinMarca(QString& error) {
        RevisionUtf8 revision;
        QByteArray trozo;
        qint64 nulos = 0;
        qint64 total = 0;
        // The whole file is scanned, so one invalid byte anywhere decides the encoding.
        while (!(trozo = archivo_.read(kTrozo)).isEmpty()) {
            revision.revisar(trozo.constData(), trozo.size());
            // Only the first read counts NUL bytes, since total is below kTrozo only before it.
            // Text in UTF-16 without a mark has about every other byte NUL there, well over the
            // quarter tested below.
            if (total < kTrozo)
                nulos += trozo.count('\0');
            total += trozo.size();
        }
        if (archivo_.error() != QFileDevice::NoError) {
            error = QStringLiteral("no se puede leer");
            return false;
        }
        if (nulos * 4 > std::min(total, kTrozo)) {
            error = QStringLiteral("parece texto UTF-16 sin marca de orden de bytes: guárdelo "
                                   "como «CSV UTF-8» o como «Texto Unicode»");
            return false;
        }
        // A file that ends in the middle of a sequence is not valid UTF-8.
        if (revision.pendientes > 0)
            revision.valido = false;
        if (revision.valido) {
            codificacion_ = Codificacion::Utf8;
        } else if (revision.multibyte) {
            error = QStringLiteral("mezcla texto UTF-8 con otra codificación: guárdelo de nuevo "
                                   "como «CSV UTF-8»");
            return false;
        } else {
            // With no valid multi-byte sequence at all, Windows-1252 is used, which maps every
            // byte to a character.
            codificacion_ = Codificacion::Windows1252;
        }
        return true;
    }

    // The separator of which the header has most outside quotes; ';' when it has none.
    bool detectarSeparador(QString& error) {
        int cuenta[3] = {0, 0, 0};
        const QChar candidatos[3] = {u';', u'\t', u','};
        bool entreComillas = false;
        // The first line is read piece by piece as needed. Quotes toggle the state, so separators
        // and line breaks inside a quoted header field do not count.
        for (qsizetype i = 0;; ++i) {
            if (i >= buf_.size() && !rellenar(error)) {
                if (!error.isEmpty())
                    return false;
                break;
            }
            const QChar c = buf_.at(i);
            if (c == u'"')
                entreComillas = !entreComillas;
            else if (!entreComillas && (c == u'\n' || c == u'\r'))
                break;
            for (int k = 0; k < 3; ++k)
                cuenta[k] += !entreComillas && c == candidatos[k];
            // The scan stops after about four times kMaximoCelda characters.
            if (i > LectorTabla::kMaximoCelda * 4)
                break; // a header this long is no header; what was seen decides
        }
        int mejor = 0;
        // Ties keep the earlier candidate in the order ';', tab, ','. A header with two ';' and
        // two ',' picks ';', and a header with none gives ';'.
        for (int k = 1; k < 3; ++k)
            if (cuenta[k] > cuenta[mejor])
                mejor = k;
        separador_ = candidatos[mejor];
        return true;
    }

    // Appends the next decoded piece to the buffer; false at the end of the file or on error.
    bool rellenar(QString& error) {
        // Consumed characters are dropped so buf_ never holds the whole file; positions stay valid
        // because pos_ goes back to 0 with them.
        if (pos_ > 0) {
            buf_.remove(0, pos_);
            pos_ = 0;
        }
        const QByteArray bytes = archivo_.read(kTrozo);
        if (bytes.isEmpty()) {
            // Reaching the end is normal unless the read failed or the decoder met invalid bytes.
            // Those are reported only here, at the end; until then the decoder puts replacement
            // characters in their place.
            if (archivo_.error() != QFileDevice::NoError)
                error = QStringLiteral("no se puede leer hasta el final");
            else if (decodificador_ && decodificador_->hasError())
                error = QStringLiteral("el texto no es %1 válido").arg(descripcionCodificacion());
            return false;
        }
        leidos_ += bytes.size();
        if (decodificador_) {
            // The decoder keeps its state across pieces, so a character split between two pieces
            // comes out whole.
            buf_.append(decodificador_->decode(bytes));
        } else {
            const qsizetype antes = buf_.size();
            buf_.resize(antes + bytes.size());
            QChar* destino = buf_.data() + antes;
            for (const char b : bytes) {
                const auto u = static_cast<unsigned char>(b);
                *destino++ = QChar(u >= 0x80 && u < 0xA0 ? kWindows1252[u - 0x80] : char16_t(u));
            }
        }
        return true;
    }

    QString descripcionCodificacion() const {
        // Only UTF-8 and the two UTF-16 forms have a decoder that can report errors; both UTF-16
        // forms are named alike.
        return codificacion_ == Codificacion::Utf8 ? QStringLiteral("UTF-8")
                                                   : QStringLiteral("UTF-16");
    }

    // The character at pos_ + desplazamiento, reading on as needed; null at the end.
    std::optional<QChar> ver(qsizetype desplazamiento, QString& error) {
        // rellenar may drop consumed characters, but pos_ moves with them, so the offset still
        // points at the same character.
        while (pos_ + desplazamiento >= buf_.size())
            if (!rellenar(error))
                return std::nullopt;
        return buf_.at(pos_ + desplazamiento);
    }

    void anadir(QString& celda, QChar c) {
        // A cell stops growing at one character past kMaximoCelda; the rest of a longer field is
        // still consumed but dropped.
        if (celda.size() <= LectorTabla::kMaximoCelda)
            celda.append(c);
    }

    bool leerRegistro(FilaTabla& fila, QString& error) {
        fila.celdas.clear();
        fila.defecto.clear();
        fila.numero = linea_;
        QString celda;
        bool entreComillas = false;
        bool algo = false;
        qsizetype largo = 0;
        const auto cerrarCelda = [&] {
            // The column limit is checked before each cell is added, including the last cell of a
            // record.
            if (fila.celdas.size() >= LectorTabla::kMaximoColumnas) {
                error = QStringLiteral("la línea %1 tiene más de %2 campos; el máximo es %2")
                            .arg(fila.numero)
                            .arg(cantidad(LectorTabla::kMaximoColumnas));
                return false;
            }
            fila.celdas.append(celda);
            celda.clear();
            return true;
        };
        for (;;) {
            const std::optional<QChar> siguiente = ver(0, error);
            if (!siguiente) {
                // The end of the file with nothing read means there are no more records. After
                // some characters, it closes the last record even without a final line break.
                if (!error.isEmpty() || !algo)
                    return false;
                // Unclosed quotes are not a failure: the record comes back with defecto set,
                // naming the line where the quote opened.
                if (entreComillas)
                    fila.defecto = QStringLiteral("unas comillas abiertas en la línea %1 no se "
                                                  "cierran antes del final del archivo")
                                       .arg(inicioComillas_);
                return cerrarCelda();
            }
            const QChar c = *siguiente;
            ++pos_;
            algo = true;
            const bool finDeLinea = c == u'\r' || c == u'\n';
            // The line break that ends the record is not one of its characters.
            if ((!finDeLinea || entreComillas) && ++largo > LectorTabla::kMaximoRegistro) {
                error = QStringLiteral("la línea %1 tiene más de %2 caracteres; el máximo es %2")
                            .arg(fila.numero)
                            .arg(cantidad(LectorTabla::kMaximoRegistro));
                return false;
            }
            if (finDeLinea) {
                // \r\n is one break, and a lone \r also ends a line.
                if (c == u'\r') {
                    const std::optional<QChar> lf = ver(0, error);
                    if (lf && *lf == u'\n')
                        ++pos_;
                }
                // linea_ counts physical lines, so a record spanning several lines moves it on by
                // each of them and the next record's numero is its own first line.
                ++linea_;
                if (!entreComillas)
                    return cerrarCelda();
                // Inside quotes every kind of break is stored as \n.
                anadir(celda, u'\n');
            } else if (entreComillas) {
                if (c == u'"') {
                    const std::optional<QChar> otra = ver(0, error);
                    // A doubled quote gives one quote. A single quote ends the quoting, and any
                    // text after it up to the separator is appended as is: "ab"c gives abc.
                    if (otra && *otra == u'"') {
                        ++pos_;
                        anadir(celda, c);
                    } else {
                        entreComillas = false;
                    }
                } else {
                    anadir(celda, c);
                }
            } else if (c == separador_) {
                if (!cerrarCelda())
                    return false;
            } else if (c == u'"' && celda.isEmpty()) {
                entreComillas = true;
                inicioComillas_ = linea_;
            } else {
                anadir(celda, c);
            }
        }
    }

    QFile archivo_;
    qint64 tamano_ = 0;
    qint64 leidos_ = 0;
    Codificacion codificacion_ = Codificacion::Utf8;
    std::optional<QStringDecoder> decodificador_;
    QChar separador_ = u';';
    QString buf_;
    qsizetype pos_ = 0;
    qint64 linea_ = 1;
    qint64 inicioComillas_ = 0;
    qint64 registros_ = 0;
};

} // namespace

LectorTabla::LectorTabla() = default;
LectorTabla::~LectorTabla() = default;

bool LectorTabla::abrir(const QString& ruta) {
    // Reset first, so after a failed abrir there is no source and siguiente returns false.
    fuente_.reset();
    error_.clear();
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("no se puede leer");
        return false;
    }
    // Every zip archive starts with this local-header signature; a file shorter than four bytes
    // never matches it.
    const bool zip = archivo.peek(4) == QByteArrayLiteral("PK\x03\x04");
    archivo.close();
    if (zip) {
        auto libro = std::make_unique<FuenteLibro>();
        if (!libro->abrir(ruta, error_))
            return false;
        fuente_ = std::move(libro);
    } else {
        auto texto = std::make_unique<FuenteTexto>();
        if (!texto->abrir(ruta, error_))
            return false;
        fuente_ = std::move(texto);
    }
    return true;
}

bool LectorTabla::siguiente(FilaTabla& fila) {
    // Reading stops for good after the first error.
    return fuente_ && error_.isEmpty() && fuente_->siguiente(fila, error_);
}

QString LectorTabla::error() const {
    return error_;
}

bool LectorTabla::esLibro() const {
    return fuente_ && fuente_->esLibro();
}

QString LectorTabla::descripcion() const {
    return fuente_ ? fuente_->descripcion() : QString();
}

double LectorTabla::avance() const {
    return fuente_ ? fuente_->avance() : 0.0;
}

} // namespace formatos
