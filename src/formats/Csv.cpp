/*
 * Builds delimited text. anexarCampo appends one field to a string, quoting it when told to or
 * when hacenFaltaComillas finds the separator, a quote or a line break, and doubling each inner
 * quote. campoCsv wraps it for a single field and lineaCsv for a single line. TextoCsv accumulates
 * whole records in texto_, where filaEmpezada_ records whether a separator must come before the
 * next field.
 */
#include "formats/Csv.h"

namespace formatos {

namespace {

// One pass over the field: a result file has tens of fields a line and a line a section.
bool hacenFaltaComillas(QStringView texto, QChar separador) {
    for (const QChar c : texto)
        if (c == separador || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

void anexarCampo(QString& destino, const QString& texto, QChar separador, Comillas comillas) {
    if (comillas == Comillas::SiHacenFalta && !hacenFaltaComillas(texto, separador)) {
        destino += texto;
        return;
    }
    destino += u'"';
    for (const QChar c : texto) {
        if (c == u'"')
            destino += u'"';
        destino += c;
    }
    destino += u'"';
}

} // namespace

QString campoCsv(const QString& texto, QChar separador, Comillas comillas) {
    QString campo;
    anexarCampo(campo, texto, separador, comillas);
    return campo;
}

QString lineaCsv(const QStringList& campos, QChar separador) {
    // One separator per field plus the raw text; the 8 extra leave room for a few quote
    // characters, and past that the string simply grows.
    qsizetype largo = campos.size();
    for (const QString& c : campos)
        largo += c.size();
    QString linea;
    linea.reserve(largo + 8);
    for (qsizetype i = 0; i < campos.size(); ++i) {
        if (i > 0)
            linea += separador;
        anexarCampo(linea, campos.at(i), separador, Comillas::SiHacenFalta);
    }
    return linea;
}

TextoCsv::TextoCsv(FormatoCsv formato) : formato_(formato) {}

TextoCsv& TextoCsv::campo(const QString& texto, Comillas comillas) {
    // The first field of a record takes no separator; terminarFila clears the flag for the next
    // record.
    if (filaEmpezada_)
        texto_ += formato_.separador;
    anexarCampo(texto_, texto, formato_.separador, comillas);
    filaEmpezada_ = true;
    return *this;
}

void TextoCsv::terminarFila() {
    texto_ += formato_.finWindows ? QStringLiteral("\r\n") : QStringLiteral("\n");
    filaEmpezada_ = false;
}

void TextoCsv::fila(const QStringList& campos) {
    for (const QString& c : campos)
        campo(c);
    terminarFila();
}

QByteArray TextoCsv::bytes() const {
    // The mark is added only here, so texto_ itself never holds it.
    QByteArray b = formato_.marcaOrden ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return b + texto_.toUtf8();
}

} // namespace formatos
