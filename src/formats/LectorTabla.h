#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace formatos {

// A header or name as compared by people: without regard to case, accents or the blanks
// around and between words ("  Año  Postulación " and "ano postulacion" give the same key).
QString claveComparacion(const QString& texto);

// The identity of a road section within its commune: street, carriageway, from and to, each
// compared as claveComparacion does ("Av.  Perú", "AV. PERU"), joined by tabs. It lives here,
// below the database, because the schema's upgrade links stored projects with it too;
// survey::claveTramo is this function.
QString claveTramo(const QString& calle, const QString& calzada, const QString& desde,
                   const QString& hasta);

// The cells of one record by position. Only the cells given are stored: a workbook row holding
// one value in column XFD costs one cell, not 16 384, and a reader of the record walks the cells
// present rather than every position up to the last.
class CeldasFila {
public:
    struct Celda {
        qsizetype posicion = 0;
        QString texto;
    };

    // Positions the record spans: the last cell's position + 1.
    qsizetype size() const { return ancho_; }
    bool isEmpty() const { return ancho_ == 0; }
    // The text at `i`; empty where the record has no cell.
    const QString& at(qsizetype i) const;
    const QString& operator[](qsizetype i) const { return at(i); }
    QString value(qsizetype i) const { return at(i); }
    // The cells given, by ascending position.
    const QList<Celda>& presentes() const { return celdas_; }

    void clear();
    // The next position.
    void append(const QString& texto);
    // A position after the last one (a gap is left empty).
    void poner(qsizetype posicion, QString texto);

    // Every position, gaps as empty texts: for small records and tests.
    QStringList lista() const;
    operator QStringList() const { return lista(); }
    bool operator==(const QStringList& otra) const;

private:
    QList<Celda> celdas_;
    qsizetype ancho_ = 0;
};

// One record of a table file.
struct FilaTabla {
    // Text: the line where the record starts (the header is line 1). Workbook: the row number.
    qint64 numero = 0;
    // As a Spanish spreadsheet shows them: numbers with a decimal comma and no grouping, dates
    // as dd-mm-aaaa, booleans VERDADERO/FALSO, error values as written (#N/A).
    CeldasFila celdas;
    // What the reader itself found wrong in the record (quotes never closed); empty if nothing.
    QString defecto;
};

// Reads a table row by row, holding only the rows of the part being parsed, so that a file of
// any length is read in bounded memory. Two kinds of file, told apart by their content:
// - an .xlsx workbook: the sheet named "Campaña" (without regard to case or accents), else the
//   first worksheet (see HojaXlsx for what a workbook may hold);
// - delimited text: UTF-8 with or without BOM, UTF-16 with BOM, else Windows-1252; the
//   separator (';', ',' or tab) is the one the header line has most of outside quotes; quoted
//   fields may hold separators, doubled quotes and line breaks.
// Records whose cells are all blank are skipped: spreadsheets write them for formatted rows.
// Cells longer than kMaximoCelda are cut to kMaximoCelda + 1 characters, so a caller can still
// tell that they were too long.
//
// Limits, far above a real campaign (at most about 100 000 rows of 31 to 60 columns) and as a
// spreadsheet itself bounds a sheet, so that no file can make the reader take more than a
// couple of hundred megabytes or a few seconds. A file beyond one is refused, with a sentence
// naming the limit in error():
// - kMaximoFilas records (rows or lines, blank ones included);
// - kMaximoColumnas cells (fields) in a record, none of a workbook past column XFD;
// - kMaximoRegistro characters in a record: its cells together, or a line of text with its
//   quoted line breaks but not the one that ends it.
class LectorTabla {
public:
    static constexpr qsizetype kMaximoCelda = 32767;
    static constexpr qsizetype kMaximoColumnas = 16384;
    static constexpr qint64 kMaximoFilas = 1'048'576;
    static constexpr qsizetype kMaximoRegistro = 1'048'576;

    LectorTabla();
    ~LectorTabla();
    LectorTabla(const LectorTabla&) = delete;
    LectorTabla& operator=(const LectorTabla&) = delete;

    // false + error() when the file cannot be read or is of no kind above.
    bool abrir(const QString& ruta);
    // The next record; false at the end, or on a failure, when error() is not empty.
    bool siguiente(FilaTabla& fila);
    // Spanish text of the failure, without the file's path; empty while all is well.
    QString error() const;

    // A workbook numbers rows ("fila"), a text file lines ("línea").
    bool esLibro() const;
    // What was detected, for the user: "UTF-8, separado por «;»", "hoja «Campaña»".
    QString descripcion() const;
    // Share of the file read so far, 0 to 1.
    double avance() const;

    class Fuente;

private:
    std::unique_ptr<Fuente> fuente_;
    QString error_;
};

} // namespace formatos
