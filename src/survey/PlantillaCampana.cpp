/*
 * Builds the campaign workbook from the survey and inspection column table. armar() sets up all
 * three sheets in one pass over the columns. On the data sheet, each column gets its caption,
 * width, number style and a data check. List columns also put their entries on the hidden sheet,
 * under a named range that the check refers to. The instructions sheet then gets the fixed
 * paragraphs, an example row and a description of every column. plantilla() and
 * escribirPlantilla() each build the workbook anew, one returning its bytes and the other saving
 * it.
 */
#include "survey/PlantillaCampana.h"

#include "evaluation/ColumnasEncuesta.h"
#include "fields/TextoNumero.h"
#include "formats/LibroXlsx.h"

namespace campana {

namespace {

using evaluation::ColumnaEncuesta;
using evaluation::columnasEncuesta;
using evaluation::TipoColumna;
using formatos::Celda;
using formatos::LibroXlsx;
using Estilo = LibroXlsx::Estilo;
using Validacion = LibroXlsx::Validacion;

// Rows of the data sheet that carry the lists and checks: far more than a campaign needs.
constexpr int kUltimaFila = 20001;

// Written one per row on the instructions sheet, below the title and a blank row.
const QStringList kInstrucciones{
    QStringLiteral("Escriba un tramo por fila en la hoja «Campaña», desde la fila 2. Los títulos "
                   "de la fila 1 identifican las columnas: no los cambie. El orden de las "
                   "columnas puede cambiar."),
    QStringLiteral("Las celdas con lista muestran una flecha al elegirlas: use una de sus "
                   "entradas. El código de comuna son sus 5 dígitos oficiales (13101, 01101)."),
    QStringLiteral("Longitud y anchos en metros, con un decimal. Los conteos de tránsito son "
                   "vehículos por hora, en números enteros."),
    QStringLiteral("Un tramo de HORMIGÓN necesita el número, el ancho y el largo de sus losas; "
                   "uno de ASFALTO, los porcentajes de baches, grietas y desprendimientos."),
    QStringLiteral("«Año postulación» y «Fecha de inspección» (dd-mm-aaaa, el día en que se "
                   "encuestó el tramo) pueden faltar o quedar vacías: se toman el año elegido al "
                   "importar y el día de la importación."),
    QStringLiteral("Importe el archivo en TelpaVidu con «Archivo → Importar campaña…», o con "
                   "«telpavidu evaluar ARCHIVO». También puede guardarlo como CSV."),
};

// Gives the cell style for a column's class. A commune code is styled as text, like a free-text
// column, not as a number. The final return is reached only for a value outside the enumeration.
Estilo estiloDe(TipoColumna clase) {
    switch (clase) {
    case TipoColumna::Decimal:
        return Estilo::Decimal;
    case TipoColumna::Entero:
        return Estilo::Entero;
    case TipoColumna::Comuna:
    case TipoColumna::Texto:
        return Estilo::Texto;
    case TipoColumna::Lista:
        return Estilo::Normal;
    }
    return Estilo::Normal;
}

// Gives the value description that follows each caption in the instructions sheet's column list. A
// list column shows its entries joined by " · ". A text column that is not mandatory adds that it
// may stay empty.
QString valores(const ColumnaEncuesta& c) {
    switch (c.tipo) {
    case TipoColumna::Comuna:
        return QStringLiteral("código de 5 dígitos");
    case TipoColumna::Texto:
        return QStringLiteral("texto de hasta %1 caracteres%2")
            .arg(c.largoMaximo)
            .arg(c.obligatoria ? QString() : QStringLiteral(", puede quedar vacío"));
    case TipoColumna::Decimal:
        return c.noCero ? QStringLiteral("número mayor que 0, un decimal")
                        : QStringLiteral("número, un decimal");
    case TipoColumna::Entero:
        return QStringLiteral("número entero");
    case TipoColumna::Lista:
        return c.lista->join(QStringLiteral(" · "));
    }
    return {};
}

// Builds the data check for one column of the data sheet. `lista` is the named range that holds a
// list column's entries, and it is empty for every other kind. A noCero decimal column excludes
// its minimum, so 0 is refused. Text and commune columns are limited to largoMaximo characters.
Validacion validacion(const ColumnaEncuesta& c, const QString& lista) {
    Validacion v;
    v.titulo = c.titulo;
    switch (c.tipo) {
    case TipoColumna::Lista:
        v.tipo = Validacion::Tipo::Lista;
        v.lista = lista;
        v.mensaje = QStringLiteral("Elija una entrada de la lista.");
        break;
    case TipoColumna::Decimal:
        v.tipo = Validacion::Tipo::Decimal;
        v.minimoIncluido = !c.noCero;
        v.mensaje = c.noCero ? QStringLiteral("Un número mayor que 0, con un decimal.")
                             : QStringLiteral("Un número de 0 o más, con un decimal.");
        break;
    case TipoColumna::Entero:
        v.tipo = Validacion::Tipo::Entero;
        v.mensaje = QStringLiteral("Un número entero de 0 o más.");
        break;
    case TipoColumna::Texto:
    case TipoColumna::Comuna:
        v.tipo = Validacion::Tipo::LargoTexto;
        v.largoMaximo = c.largoMaximo;
        v.mensaje = c.tipo == TipoColumna::Comuna
                        ? QStringLiteral("Los 5 dígitos del código oficial de la comuna.")
                        : QStringLiteral("Hasta %1 caracteres.").arg(c.largoMaximo);
        break;
    }
    return v;
}

// Writes a column's example into the instructions sheet. It goes in as a number when it parses as
// one, except in commune and text columns, which keep it as typed: a code like 01101 keeps its
// leading zero.
void escribirEjemplo(LibroXlsx& libro, int hoja, int fila, const ColumnaEncuesta& c, int col) {
    const std::optional<double> n = fields::leerNumeroTexto(c.ejemplo);
    if (n && c.tipo != TipoColumna::Comuna && c.tipo != TipoColumna::Texto)
        libro.numero(hoja, {fila, col}, *n, estiloDe(c.tipo));
    else
        libro.texto(hoja, {fila, col}, c.ejemplo, estiloDe(c.tipo));
}

// Wide enough for the caption and for every entry or example, so nothing shows cut.
double ancho(const ColumnaEncuesta& c) {
    qsizetype largo = std::max(c.titulo.size(), c.ejemplo.size());
    if (c.lista)
        for (const QString& e : *c.lista)
            largo = std::max(largo, e.size());
    // Takes at least 8 characters plus 3 of margin. A 12-character caption with a shorter example
    // gives 15; a 4-character one gives 11.
    return double(std::max<qsizetype>(largo, 8) + 3);
}

LibroXlsx armar() {
    LibroXlsx libro;
    const int datos = libro.agregarHoja(QStringLiteral("Campaña"));
    const int ayuda = libro.agregarHoja(QStringLiteral("Instrucciones"));
    const int listas = libro.agregarHoja(QStringLiteral("Listas"), true);
    // The survey's columns, then the inspection's optional year and day.
    const QList<ColumnaEncuesta> columnas = columnasEncuesta() + evaluation::columnasInspeccion();

    libro.inmovilizarHasta(datos, 2);
    // Counts list columns only, so each list takes the next column of the hidden sheet wherever it
    // sits on the data sheet.
    int columnaLista = 0;
    for (int i = 0; i < columnas.size(); ++i) {
        const ColumnaEncuesta& c = columnas.at(i);
        const int col = i + 1;
        libro.columna(datos, col, ancho(c), estiloDe(c.tipo));
        libro.columna(ayuda, col, ancho(c));
        libro.texto(datos, {1, col}, c.titulo, Estilo::Encabezado);
        QString lista;
        if (c.tipo == TipoColumna::Lista) {
            // Entries live on a hidden sheet: some hold commas, which an inline list would split.
            ++columnaLista;
            // Row 1 of that column holds the column's name; its entries follow from row 2.
            libro.texto(listas, {1, columnaLista}, c.nombre);
            for (int k = 0; k < c.lista->size(); ++k) {
                // Numbers as numbers, so a value typed by hand passes the list check too.
                if (const std::optional<double> n = fields::leerNumeroTexto(c.lista->at(k)))
                    libro.numero(listas, {k + 2, columnaLista}, *n);
                else
                    libro.texto(listas, {k + 2, columnaLista}, c.lista->at(k));
            }
            // The range covers rows 2 to size+1, so three entries span rows 2 to 4. Its name is
            // "Lista_" plus the column name with any '+' taken out.
            lista = QStringLiteral("Lista_") + QString(c.nombre).remove(QLatin1Char('+'));
            libro.nombrarRango(lista, listas, {2, columnaLista},
                               {int(c.lista->size()) + 1, columnaLista});
        }
        // Checks every column from row 2, below the captions, down to kUltimaFila.
        libro.validar(datos, col, 2, kUltimaFila, validacion(c, lista));
    }

    // One text per row in column A: it runs on over the empty cells beside it.
    int fila = 1;
    // Layout trace: the title goes on row 1, and the six instructions run from row 3 to row 8
    // after a blank row. The example title lands on row 10, captions on 11 and example values on
    // 12. The column list title goes on row 14, then one line per column from row 15.
    libro.texto(ayuda, {fila++, 1}, QStringLiteral("Campaña de encuesta para TelpaVidu"),
                Estilo::Titulo);
    for (const QString& p : kInstrucciones)
        libro.texto(ayuda, {++fila, 1}, p);
    fila += 2;
    libro.texto(ayuda, {fila++, 1}, QStringLiteral("Ejemplo de una fila de la hoja «Campaña»:"),
                Estilo::Titulo);
    for (int i = 0; i < columnas.size(); ++i) {
        libro.texto(ayuda, {fila, i + 1}, columnas.at(i).titulo, Estilo::Encabezado);
        escribirEjemplo(libro, ayuda, fila + 1, columnas.at(i), i + 1);
    }
    fila += 3;
    libro.texto(ayuda, {fila++, 1}, QStringLiteral("Las columnas:"), Estilo::Titulo);
    for (const ColumnaEncuesta& c : columnas)
        libro.texto(ayuda, {fila++, 1},
                    QStringLiteral("%1 (%2): %3.").arg(c.titulo, c.nombre, valores(c)));
    return libro;
}

} // namespace

QByteArray plantilla() {
    return armar().contenido();
}

bool escribirPlantilla(const platform::SalidaPermitida& salida, QString* error) {
    // Builds the same workbook as plantilla() and saves it through the permitted output; a
    // failure's reason comes back in *error.
    return armar().guardarComo(salida, error);
}

} // namespace campana
