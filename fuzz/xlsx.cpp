// A workbook through the table reader, row by row, as a campaign or an indicator table is read.
// An input that starts as a zip ("PK") is the file itself; any other is taken apart at NUL bytes
// into the sheet's XML, the shared strings and the styles, and packed into a workbook here, so
// that the fuzzer works on the XML without having to keep a zip's checksums right.

#include "Comun.h"
#include "ZipCrudo.h"

#include "formats/LectorTabla.h"

#include <QByteArray>
#include <QList>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::iniciarQt(argc, argv);
    return 0;
}

namespace {

QByteArray workbook(const QByteArray& hoja, const QByteArray& textos, const QByteArray& estilos) {
    const std::string tipo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray cabeza("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                            "2006/relationships\">");
    std::vector<pruebas::ParteZip> p;
    p.push_back(
        pruebas::parteZip("_rels/.rels",
                          cabeza + "<Relationship Id=\"rId1\" Type=\"" + tipo.c_str() +
                              "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
                          false));
    p.push_back(pruebas::parteZip(
        "xl/workbook.xml",
        QByteArray("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                   "main\" xmlns:r=\"") +
            tipo.c_str() +
            "\"><sheets><sheet name=\"Campaña\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
            "</workbook>",
        false));
    p.push_back(pruebas::parteZip(
        "xl/_rels/workbook.xml.rels",
        cabeza + "<Relationship Id=\"rId1\" Type=\"" + tipo.c_str() +
            "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
            tipo.c_str() +
            "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship "
            "Id=\"rId3\" Type=\"" +
            tipo.c_str() +
            "styles\" Target=\"styles.xml\"/>"
            "</Relationships>",
        false));
    p.push_back(pruebas::parteZip("xl/worksheets/sheet1.xml", hoja, false));
    p.push_back(pruebas::parteZip("xl/sharedStrings.xml", textos, false));
    p.push_back(pruebas::parteZip("xl/styles.xml", estilos, false));
    return pruebas::zipCrudo(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
    QByteArray archivo(reinterpret_cast<const char*>(datos), qsizetype(n));
    if (!archivo.startsWith("PK")) {
        const QList<QByteArray> partes = archivo.split('\0');
        archivo = workbook(partes.value(0), partes.value(1), partes.value(2));
    }
    const QString ruta = fuzz::escribirEntrada(
        reinterpret_cast<const std::uint8_t*>(archivo.constData()), std::size_t(archivo.size()));
    formatos::LectorTabla lector;
    if (!lector.abrir(ruta))
        return 0;
    formatos::FilaTabla fila;
    while (lector.siguiente(fila)) {
        // What the readers promise of a row: cells in order within its span, none too long.
        const formatos::CeldasFila& c = fila.celdas;
        qsizetype posicion = -1;
        for (const formatos::CeldasFila::Celda& celda : c.presentes()) {
            if (celda.posicion <= posicion || celda.posicion >= c.size() ||
                celda.texto.size() > formatos::LectorTabla::kMaximoCelda + 1 ||
                c.at(celda.posicion) != celda.texto)
                std::abort();
            posicion = celda.posicion;
        }
        if (c.size() > formatos::LectorTabla::kMaximoColumnas || !c.at(c.size()).isEmpty() ||
            (c.size() <= 64 && !(c == c.lista())))
            std::abort();
    }
    (void)lector.error();
    (void)lector.avance();
    return 0;
}
