#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The one writer of delimited text (CSV as a Spanish spreadsheet saves it: ';' between fields,
// numbers with a decimal comma, written by formatos::textoPlano). A field is quoted when it holds
// the separator, a double quote or a line break, its quotes doubled; a spreadsheet then reads it
// back as one cell.
namespace formatos {

enum class Comillas {
    SiHacenFalta, // only a field that holds the separator, a quote or a line break
    Siempre,      // every field, empty ones included
};

struct FormatoCsv {
    QChar separador = u';';
    // The UTF-8 byte-order mark first, so that a spreadsheet opens the accents as UTF-8.
    bool marcaOrden = false;
    // "\r\n", as Windows programs write it; "\n" otherwise.
    bool finWindows = false;
};

// One field as it goes into a line.
QString campoCsv(const QString& texto, QChar separador = u';',
                 Comillas comillas = Comillas::SiHacenFalta);
// One record as a line, without its line end.
QString lineaCsv(const QStringList& campos, QChar separador = u';');

// A whole file built record by record; bytes() is the UTF-8 text.
class TextoCsv {
public:
    explicit TextoCsv(FormatoCsv formato = {});

    // Fields of the current record, one at a time; terminarFila() ends the record.
    TextoCsv& campo(const QString& texto, Comillas comillas = Comillas::SiHacenFalta);
    void terminarFila();
    // A whole record, each field quoted only where it needs it.
    void fila(const QStringList& campos);

    QByteArray bytes() const;

private:
    FormatoCsv formato_;
    QString texto_;
    bool filaEmpezada_ = false;
};

} // namespace formatos
