#!/usr/bin/env python3
"""Builds the small workbooks that the workbook-layer tests read, in tests/formats/datos/.

Unlike the application's templates they are written by hand, part by part, to carry the
things other spreadsheet programs write and the layer must cope with:

Rara.xlsx
  - "Hoja1" is the second sheet (xl/worksheets/sheet2.xml); the first is "Resumen";
  - the package and worksheet targets are absolute ("/xl/..."), the r: prefix is declared on
    each <sheet> element, not on the root;
  - Resumen!B2 is the formula Hoja1!D20 with a stale cached value 999;
  - a calculation chain (xl/calcChain.xml) naming both formulas;
  - Hoja1: a stale <dimension>, a frozen pane with its own selection, a column style for B:Q,
    a row without its "r" and cells without theirs, "spans" hints, a rich shared string in A2
    with a phonetic run, an inline string with _xHHHH_ escapes, a boolean, a cell with a hair
    top border, a formula with a cached result, and an SHA-512 sheet protection.
SinHoja1.xlsx
  - a valid workbook whose only sheet is "Hoja2".

Usage: tools/generar_libros_prueba.py
"""
import os
import zipfile

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
TIPO_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
CT = "application/vnd.openxmlformats-officedocument.spreadsheetml."


def escribir_zip(ruta, partes):
    """Writes the parts in the given order with fixed timestamps, atomically."""
    tmp = ruta + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for nombre, texto in partes:
            info = zipfile.ZipInfo(nombre, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0
            z.writestr(info, texto.encode("utf-8"), compresslevel=9)
    os.replace(tmp, ruta)


def tipos(hojas, extra=""):
    return (DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" '
            'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="%ssheet.main+xml"/>' % CT
            + "".join('<Override PartName="/xl/worksheets/sheet%d.xml" '
                      'ContentType="%sworksheet+xml"/>' % (i, CT) for i in hojas)
            + '<Override PartName="/xl/styles.xml" ContentType="%sstyles+xml"/>' % CT
            + extra + "</Types>")


def rels_paquete(destino):
    return (DECL + '<Relationships xmlns="%s"><Relationship Id="rId1" '
            'Type="%sofficeDocument" Target="%s"/></Relationships>' % (NS_PKG_REL, TIPO_REL, destino))


ESTILOS = (DECL + '<styleSheet xmlns="%s">' % NS_MAIN
           + '<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>'
           '<font><i/><sz val="11"/><name val="Calibri"/></font></fonts>'
           '<fills count="2"><fill><patternFill patternType="none"/></fill>'
           '<fill><patternFill patternType="gray125"/></fill></fills>'
           '<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>'
           '<border><left/><right/><top style="hair"><color indexed="64"/></top><bottom/>'
           '<diagonal/></border></borders>'
           '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
           '</cellStyleXfs>'
           '<cellXfs count="5">'
           '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
           '<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"/>'
           '<xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
           '<xf numFmtId="3" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
           '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>'
           '</cellXfs>'
           '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
           '</styleSheet>')


def rara():
    libro = (DECL + '<workbook xmlns="%s">' % NS_MAIN
             + '<bookViews><workbookView activeTab="0"/></bookViews><sheets>'
             '<sheet xmlns:r="%s" name="Resumen" sheetId="1" r:id="rId1"/>' % NS_REL
             + '<sheet xmlns:r="%s" name="Hoja1" sheetId="2" r:id="rId2"/>' % NS_REL
             + '</sheets><calcPr calcId="124519"/></workbook>')
    rels_libro = (DECL + '<Relationships xmlns="%s">' % NS_PKG_REL
                  + '<Relationship Id="rId1" Type="%sworksheet" '
                  'Target="/xl/worksheets/sheet1.xml"/>' % TIPO_REL
                  + '<Relationship Id="rId2" Type="%sworksheet" '
                  'Target="worksheets/sheet2.xml"/>' % TIPO_REL
                  + '<Relationship Id="rId3" Type="%sstyles" Target="styles.xml"/>' % TIPO_REL
                  + '<Relationship Id="rId4" Type="%ssharedStrings" '
                  'Target="sharedStrings.xml"/>' % TIPO_REL
                  + '<Relationship Id="rId5" Type="%scalcChain" Target="calcChain.xml"/>'
                  % TIPO_REL + "</Relationships>")
    resumen = (DECL + '<worksheet xmlns="%s"><dimension ref="B2"/>' % NS_MAIN
               + '<sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>'
               '<sheetData><row r="2"><c r="B2"><f>Hoja1!D20</f><v>999</v></c></row></sheetData>'
               '</worksheet>')
    hoja1 = (DECL + '<worksheet xmlns="%s" xmlns:r="%s">' % (NS_MAIN, NS_REL)
             + '<dimension ref="A1:C3"/>'
             '<sheetViews><sheetView workbookViewId="0">'
             '<pane ySplit="14" topLeftCell="A15" activePane="bottomLeft" state="frozen"/>'
             '<selection pane="bottomLeft" activeCell="B20" sqref="B20"/>'
             '</sheetView></sheetViews>'
             '<sheetFormatPr defaultRowHeight="15"/>'
             '<cols><col min="2" max="17" width="12" customWidth="1" style="3"/></cols>'
             '<sheetData>'
             '<row r="2" spans="1:5"><c r="A2" t="s"><v>0</v></c></row>'
             '<row spans="1:3"><c t="inlineStr"><is><t>l\u00ednea_x000D_dos _x005F_x0041_</t>'
             '</is></c><c><v>2.5</v></c><c t="b"><v>1</v></c></row>'
             '<row r="15" spans="2:6"><c r="B15" s="1"/><c r="F15" s="2"><v>7</v></c></row>'
             '<row r="20"><c r="D20" s="2"><f>SUM(F15:F17)</f><v>12</v></c></row>'
             '<row r="46"><c r="N46" s="4" t="s"><v>1</v></c></row>'
             '</sheetData>'
             '<sheetProtection algorithmName="SHA-512" hashValue="AAAA" saltValue="BBBB" '
             'spinCount="100000" sheet="1" objects="1" scenarios="1"/>'
             '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" '
             'footer="0.3"/>'
             '</worksheet>')
    cadenas = (DECL + '<sst xmlns="%s" count="3" uniqueCount="3">' % NS_MAIN
               + '<si><r><rPr><b/><sz val="14"/></rPr><t xml:space="preserve">PROGRAMA </t></r>'
               '<r><t xml:space="preserve">A\u00d1O </t></r>'
               '<rPh sb="0" eb="1"><t>FURIGANA</t></rPh></si>'
               '<si><t>No aplica</t></si>'
               '<si><t xml:space="preserve">  espacios  </t></si>'
               '</sst>')
    cadena_calc = (DECL + '<calcChain xmlns="%s"><c r="B2" i="1"/><c r="D20" i="2"/></calcChain>'
                   % NS_MAIN)
    extra = ('<Override PartName="/xl/sharedStrings.xml" ContentType="%ssharedStrings+xml"/>'
             '<Override PartName="/xl/calcChain.xml" ContentType="%scalcChain+xml"/>' % (CT, CT))
    return [
        ("[Content_Types].xml", tipos((1, 2), extra)),
        ("_rels/.rels", rels_paquete("/xl/workbook.xml")),
        ("xl/workbook.xml", libro),
        ("xl/_rels/workbook.xml.rels", rels_libro),
        ("xl/worksheets/sheet1.xml", resumen),
        ("xl/worksheets/sheet2.xml", hoja1),
        ("xl/styles.xml", ESTILOS),
        ("xl/sharedStrings.xml", cadenas),
        ("xl/calcChain.xml", cadena_calc),
    ]


def sin_hoja1():
    libro = (DECL + '<workbook xmlns="%s" xmlns:r="%s">' % (NS_MAIN, NS_REL)
             + '<sheets><sheet name="Hoja2" sheetId="1" r:id="rId1"/></sheets></workbook>')
    rels_libro = (DECL + '<Relationships xmlns="%s">' % NS_PKG_REL
                  + '<Relationship Id="rId1" Type="%sworksheet" '
                  'Target="worksheets/sheet1.xml"/>' % TIPO_REL
                  + '<Relationship Id="rId2" Type="%sstyles" Target="styles.xml"/>' % TIPO_REL
                  + "</Relationships>")
    hoja = DECL + '<worksheet xmlns="%s"><sheetData/></worksheet>' % NS_MAIN
    return [
        ("[Content_Types].xml", tipos((1,))),
        ("_rels/.rels", rels_paquete("xl/workbook.xml")),
        ("xl/workbook.xml", libro),
        ("xl/_rels/workbook.xml.rels", rels_libro),
        ("xl/worksheets/sheet1.xml", hoja),
        ("xl/styles.xml", ESTILOS),
    ]


def main():
    carpeta = os.path.join(RAIZ, "tests", "formats", "datos")
    os.makedirs(carpeta, exist_ok=True)
    for nombre, partes in (("Rara.xlsx", rara()), ("SinHoja1.xlsx", sin_hoja1())):
        escribir_zip(os.path.join(carpeta, nombre), partes)
        print("escrito", os.path.relpath(os.path.join(carpeta, nombre), RAIZ))


if __name__ == "__main__":
    main()
