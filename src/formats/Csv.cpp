#include "formats/Csv.h"

namespace formatos {

QString campoCsv(const QString& texto, QChar separador, Comillas comillas) {
    const bool hacenFalta = texto.contains(separador) || texto.contains(u'"') ||
                            texto.contains(u'\n') || texto.contains(u'\r');
    if (comillas == Comillas::SiHacenFalta && !hacenFalta)
        return texto;
    return u'"' + QString(texto).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString lineaCsv(const QStringList& campos, QChar separador) {
    QString linea;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        if (i > 0)
            linea += separador;
        linea += campoCsv(campos.at(i), separador);
    }
    return linea;
}

TextoCsv::TextoCsv(FormatoCsv formato) : formato_(formato) {}

TextoCsv& TextoCsv::campo(const QString& texto, Comillas comillas) {
    if (filaEmpezada_)
        texto_ += formato_.separador;
    texto_ += campoCsv(texto, formato_.separador, comillas);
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
    QByteArray b = formato_.marcaOrden ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return b + texto_.toUtf8();
}

} // namespace formatos
