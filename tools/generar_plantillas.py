#!/usr/bin/env python3
"""Builds the workbook templates templates/FichaProyecto.xlsx and
templates/PostulacionComunal.xlsx from their readable sources in templates/fuente/.

Usage: tools/generar_plantillas.py            (writes both templates)
       tools/generar_plantillas.py SOURCE OUT (one template)

Only the standard library is used. The output is reproducible: fixed part order,
fixed timestamps in the archive, no generated identifiers. The generated files are
committed, so building the program never needs this tool.

Source syntax (one item a line, '#' starts a comment line):
  hoja NAME            name of the single worksheet
  apaisada             landscape page, fitted to one page wide
  repetir 13:14        rows printed again at the top of every page
  ancho COL WIDTH      column width in characters
  alto ROW HEIGHT      row height in points
  columna COL STYLE    style that new cells of the column take
  unir A1:B2           merged area
  CELL STYLE [TEXT]    a styled cell; TEXT becomes a shared string. Put TEXT in
                       double quotes to keep blanks at its ends.
"""
import os
import re
import sys
import zipfile
from xml.sax.saxutils import escape

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
TIPO_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

# Number formats: built-in ids 0 (General), 2 (0.00), 3 (#,##0), 4 (#,##0.00); custom from 164.
FORMATOS_PROPIOS = {164: "#,##0.0", 165: "0.0"}

# Fonts: 0 normal, 1 bold, 2 bold 14, 3 italic 9.
FUENTES = [
    '<font><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/></font>',
    '<font><b/><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/></font>',
    '<font><b/><sz val="14"/><color theme="1"/><name val="Calibri"/><family val="2"/></font>',
    '<font><i/><sz val="9"/><color theme="1"/><name val="Calibri"/><family val="2"/></font>',
]
# Fills: 0 and 1 are required by the format; 2 grey for headings, 3 light grey for sections.
RELLENOS = [
    '<fill><patternFill patternType="none"/></fill>',
    '<fill><patternFill patternType="gray125"/></fill>',
    '<fill><patternFill patternType="solid"><fgColor rgb="FFD9D9D9"/>'
    '<bgColor indexed="64"/></patternFill></fill>',
    '<fill><patternFill patternType="solid"><fgColor rgb="FFF2F2F2"/>'
    '<bgColor indexed="64"/></patternFill></fill>',
]
# Borders: 0 none, 1 thin on all four sides.
LADO_FINO = '<{0} style="thin"><color indexed="64"/></{0}>'
BORDES = [
    "<border><left/><right/><top/><bottom/><diagonal/></border>",
    "<border>" + "".join(LADO_FINO.format(l) for l in ("left", "right", "top", "bottom"))
    + "<diagonal/></border>",
]

# name: (numFmtId, fontId, fillId, borderId, horizontal, vertical, wrap)
ESTILOS = {
    "normal": (0, 0, 0, 0, None, None, False),
    "titulo": (0, 2, 0, 0, None, "center", False),
    "seccion": (0, 1, 3, 0, None, None, False),
    "etiqueta": (0, 0, 0, 0, None, None, False),
    "etiqueta_caja": (0, 0, 0, 1, "left", "center", False),
    "nota": (0, 3, 0, 0, None, None, False),
    "grupo": (0, 1, 3, 1, "center", "center", False),
    "encabezado": (0, 1, 2, 1, "center", "center", True),
    "valor_texto": (0, 0, 0, 1, "left", "center", False),
    "valor_centro": (0, 0, 0, 1, "center", "center", False),
    "valor_general": (0, 0, 0, 1, "right", "center", False),
    "valor_entero": (3, 0, 0, 1, None, "center", False),
    "valor_dec1": (164, 0, 0, 1, None, "center", False),
    "valor_dec2": (4, 0, 0, 1, None, "center", False),
    "valor_bc": (2, 0, 0, 1, None, "center", False),
    "valor_tir": (165, 0, 0, 1, None, "center", False),
    "col_texto": (0, 0, 0, 0, None, "center", False),
    "col_entero": (3, 0, 0, 0, None, "center", False),
    "col_bc": (2, 0, 0, 0, None, "center", False),
    "col_tir": (165, 0, 0, 0, None, "center", False),
}
NOMBRES_ESTILO = list(ESTILOS)


def columna_a_numero(letras):
    n = 0
    for ch in letras:
        n = n * 26 + ord(ch) - 64
    return n


def separar_celda(ref):
    m = re.fullmatch(r"([A-Z]{1,3})([0-9]+)", ref)
    if not m:
        raise ValueError("celda no válida: " + ref)
    return int(m.group(2)), columna_a_numero(m.group(1))


class Plantilla:
    def __init__(self):
        self.hoja = "Hoja1"
        self.apaisada = False
        self.repetir = None
        self.anchos = {}
        self.altos = {}
        self.estilo_columna = {}
        self.uniones = []
        self.celdas = {}  # (row, col) -> (ref, style, text or None)


def leer_fuente(ruta):
    p = Plantilla()
    with open(ruta, encoding="utf-8") as f:
        for num, linea in enumerate(f, 1):
            linea = linea.rstrip("\n")
            if not linea.strip() or linea.lstrip().startswith("#"):
                continue
            partes = linea.split(None, 2)
            clave = partes[0]
            try:
                if clave == "hoja":
                    p.hoja = partes[1]
                elif clave == "apaisada":
                    p.apaisada = True
                elif clave == "repetir":
                    a, b = (int(x) for x in partes[1].split(":"))
                    p.repetir = (a, b)
                elif clave == "ancho":
                    p.anchos[columna_a_numero(partes[1])] = float(partes[2])
                elif clave == "alto":
                    p.altos[int(partes[1])] = float(partes[2])
                elif clave == "columna":
                    if partes[2] not in ESTILOS:
                        raise ValueError("estilo desconocido " + partes[2])
                    p.estilo_columna[columna_a_numero(partes[1])] = partes[2]
                elif clave == "unir":
                    a, b = partes[1].split(":")
                    separar_celda(a), separar_celda(b)
                    p.uniones.append(partes[1])
                else:
                    fila, col = separar_celda(clave)
                    estilo = partes[1]
                    if estilo not in ESTILOS:
                        raise ValueError("estilo desconocido " + estilo)
                    texto = None
                    if len(partes) > 2:
                        texto = partes[2].strip()
                        if texto.startswith('"'):
                            texto = texto[1:texto.rindex('"')]
                    if (fila, col) in p.celdas:
                        raise ValueError("celda repetida " + clave)
                    p.celdas[(fila, col)] = (clave, estilo, texto)
            except (IndexError, ValueError) as e:
                raise SystemExit("%s:%d: %s" % (ruta, num, e))
    return p


def xml_estilos():
    fmts = "".join('<numFmt numFmtId="%d" formatCode="%s"/>' % (i, escape(c, {'"': "&quot;"}))
                   for i, c in sorted(FORMATOS_PROPIOS.items()))
    xfs = []
    for nombre in NOMBRES_ESTILO:
        fmt, fuente, relleno, borde, horiz, vert, ajuste = ESTILOS[nombre]
        atr = 'numFmtId="%d" fontId="%d" fillId="%d" borderId="%d" xfId="0"' % (
            fmt, fuente, relleno, borde)
        if fmt:
            atr += ' applyNumberFormat="1"'
        if fuente:
            atr += ' applyFont="1"'
        if relleno:
            atr += ' applyFill="1"'
        if borde:
            atr += ' applyBorder="1"'
        alin = ""
        if horiz or vert or ajuste:
            atr += ' applyAlignment="1"'
            alin = "<alignment"
            if horiz:
                alin += ' horizontal="%s"' % horiz
            if vert:
                alin += ' vertical="%s"' % vert
            if ajuste:
                alin += ' wrapText="1"'
            alin += "/>"
        xfs.append("<xf %s>%s</xf>" % (atr, alin) if alin else "<xf %s/>" % atr)
    return (DECL + '<styleSheet xmlns="%s">' % NS_MAIN
            + '<numFmts count="%d">%s</numFmts>' % (len(FORMATOS_PROPIOS), fmts)
            + '<fonts count="%d">%s</fonts>' % (len(FUENTES), "".join(FUENTES))
            + '<fills count="%d">%s</fills>' % (len(RELLENOS), "".join(RELLENOS))
            + '<borders count="%d">%s</borders>' % (len(BORDES), "".join(BORDES))
            + '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
            + "</cellStyleXfs>"
            + '<cellXfs count="%d">%s</cellXfs>' % (len(xfs), "".join(xfs))
            + '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
            + '<dxfs count="0"/><tableStyles count="0"/>'
            + "</styleSheet>")


def letras(col):
    s = ""
    while col:
        col, r = divmod(col - 1, 26)
        s = chr(65 + r) + s
    return s


def xml_hoja(p, cadenas):
    filas = {}
    for (fila, col), celda in p.celdas.items():
        filas.setdefault(fila, {})[col] = celda
    for fila in p.altos:
        filas.setdefault(fila, {})
    refs = [(f, c) for f in filas for c in filas[f]]
    if refs:
        dim = "%s%d:%s%d" % (letras(min(c for _, c in refs)), min(f for f, _ in refs),
                             letras(max(c for _, c in refs)), max(f for f, _ in refs))
    else:
        dim = "A1"

    out = [DECL, '<worksheet xmlns="%s" xmlns:r="%s">' % (NS_MAIN, NS_REL)]
    if p.apaisada:
        out.append('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>')
    out.append('<dimension ref="%s"/>' % dim)
    out.append('<sheetViews><sheetView showGridLines="0" tabSelected="1" workbookViewId="0">'
               '<selection activeCell="A1" sqref="A1"/></sheetView></sheetViews>')
    out.append('<sheetFormatPr defaultRowHeight="15"/>')
    columnas = sorted(set(p.anchos) | set(p.estilo_columna))
    if columnas:
        out.append("<cols>")
        for c in columnas:
            atr = 'min="%d" max="%d"' % (c, c)
            atr += ' width="%s" customWidth="1"' % repr(p.anchos.get(c, 9.140625))
            if c in p.estilo_columna:
                atr += ' style="%d"' % NOMBRES_ESTILO.index(p.estilo_columna[c])
            out.append("<col %s/>" % atr)
        out.append("</cols>")
    out.append("<sheetData>")
    for fila in sorted(filas):
        atr = 'r="%d"' % fila
        if fila in p.altos:
            atr += ' ht="%s" customHeight="1"' % repr(p.altos[fila])
        celdas = filas[fila]
        if not celdas:
            out.append("<row %s/>" % atr)
            continue
        out.append("<row %s>" % atr)
        for col in sorted(celdas):
            ref, estilo, texto = celdas[col]
            s = NOMBRES_ESTILO.index(estilo)
            if texto is None:
                out.append('<c r="%s" s="%d"/>' % (ref, s))
            else:
                if texto not in cadenas:
                    cadenas.append(texto)
                out.append('<c r="%s" s="%d" t="s"><v>%d</v></c>' % (ref, s, cadenas.index(texto)))
        out.append("</row>")
    out.append("</sheetData>")
    if p.uniones:
        out.append('<mergeCells count="%d">' % len(p.uniones))
        out.extend('<mergeCell ref="%s"/>' % u for u in p.uniones)
        out.append("</mergeCells>")
    out.append('<pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3" '
               'footer="0.3"/>')
    if p.apaisada:
        out.append('<pageSetup paperSize="1" orientation="landscape" fitToWidth="1" '
                   'fitToHeight="0"/>')
    out.append("</worksheet>")
    return "".join(out)


def xml_cadenas(cadenas):
    items = []
    for t in cadenas:
        conserva = ' xml:space="preserve"' if t != t.strip() else ""
        items.append("<si><t%s>%s</t></si>" % (conserva, escape(t)))
    return (DECL + '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>'
            % (NS_MAIN, len(cadenas), len(cadenas), "".join(items)))


def partes_libro(p):
    cadenas = []
    hoja = xml_hoja(p, cadenas)
    tipos = (DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" '
             'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="application/'
             'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
             '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/'
             'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
             '<Override PartName="/xl/styles.xml" ContentType="application/'
             'vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
             '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
             'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
             '<Override PartName="/docProps/app.xml" ContentType="application/'
             'vnd.openxmlformats-officedocument.extended-properties+xml"/>'
             "</Types>")
    rels = (DECL + '<Relationships xmlns="%s">' % NS_PKG_REL
            + '<Relationship Id="rId1" Type="%sofficeDocument" Target="xl/workbook.xml"/>'
            % TIPO_REL
            + '<Relationship Id="rId2" Type="%sextended-properties" Target="docProps/app.xml"/>'
            % TIPO_REL
            + "</Relationships>")
    app = (DECL + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/'
           'extended-properties"><Application>TelpaVidu</Application></Properties>')
    libro = (DECL + '<workbook xmlns="%s" xmlns:r="%s">' % (NS_MAIN, NS_REL)
             + '<bookViews><workbookView activeTab="0"/></bookViews>'
             + '<sheets><sheet name="%s" sheetId="1" r:id="rId1"/></sheets>' % escape(p.hoja)
             + ('<definedNames><definedName name="_xlnm.Print_Titles" localSheetId="0">'
                "%s!$%d:$%d</definedName></definedNames>" % ((escape(p.hoja),) + p.repetir)
                if p.repetir else "")
             + '<calcPr calcId="191029"/>'
             + "</workbook>")
    rels_libro = (DECL + '<Relationships xmlns="%s">' % NS_PKG_REL
                  + '<Relationship Id="rId1" Type="%sworksheet" Target="worksheets/sheet1.xml"/>'
                  % TIPO_REL
                  + '<Relationship Id="rId2" Type="%sstyles" Target="styles.xml"/>' % TIPO_REL
                  + '<Relationship Id="rId3" Type="%ssharedStrings" Target="sharedStrings.xml"/>'
                  % TIPO_REL
                  + "</Relationships>")
    return [
        ("[Content_Types].xml", tipos),
        ("_rels/.rels", rels),
        ("docProps/app.xml", app),
        ("xl/workbook.xml", libro),
        ("xl/_rels/workbook.xml.rels", rels_libro),
        ("xl/worksheets/sheet1.xml", hoja),
        ("xl/styles.xml", xml_estilos()),
        ("xl/sharedStrings.xml", xml_cadenas(cadenas)),
    ]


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


def generar(fuente, salida):
    escribir_zip(salida, partes_libro(leer_fuente(fuente)))
    print("escrito", os.path.relpath(salida, RAIZ))


def main():
    if len(sys.argv) == 3:
        generar(sys.argv[1], sys.argv[2])
        return
    for nombre in ("FichaProyecto", "PostulacionComunal"):
        generar(os.path.join(RAIZ, "templates", "fuente", nombre + ".txt"),
                os.path.join(RAIZ, "templates", nombre + ".xlsx"))


if __name__ == "__main__":
    main()
