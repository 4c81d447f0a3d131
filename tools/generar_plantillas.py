#!/usr/bin/env python3
"""Builds the workbook templates templates/FichaProyecto.xlsx and
templates/PostulacionComunal.xlsx from their readable sources in templates/fuente/.

Usage: tools/generar_plantillas.py            (writes both templates)
       tools/generar_plantillas.py SOURCE OUT (one template)

Only the standard library is used. The output is reproducible: fixed part order,
fixed timestamps in the archive, no generated identifiers. The generated files are
committed, so building the program never needs this tool.

Source syntax (one item a line, '#' starts a comment line):
  hoja NAME            starts a worksheet; the items below belong to it. The first
                       sheet is the one the export fills and the one that opens.
  apaisada | vertical  orientation of the Carta page (paper size 1); every sheet is
                       fitted to one page wide and as many pages tall as it needs
  margenes L R T B H F page margins and header/footer distances, in centimetres
  encabezado TEXT      page header, footer: the spreadsheet's codes (&L &C &R for the
  pie TEXT             thirds, &P page, &N pages, &9 type size); the export fills
                       {comuna} and {fecha}
  repetir 13:14        rows printed again at the top of every page
  area A1:G80          print area
  ocultar 33:57        hidden rows
  nombre NAME $58:$66  a name for a range of this sheet, read by the export
  ancho COL WIDTH      column width in characters
  alto ROW HEIGHT      row height in points
  columna COL STYLE    style that new cells of the column take
  unir A1:B2           merged area
  CELL STYLE [TEXT]    a styled cell; TEXT becomes a shared string. Put TEXT in
                       double quotes to keep blanks at its ends. TEXT starting with
                       '=' is a formula (English names, ',' separators).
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
CM = 1 / 2.54  # page margins are stored in inches

# Number formats: built-in ids 0 (General), 2 (0.00), 3 (#,##0), 4 (#,##0.00); custom from 164.
FORMATOS_PROPIOS = {164: "#,##0.0", 165: "0.0"}


def _fuente(extra="", tam=11):
    return ('<font>%s<sz val="%d"/><color theme="1"/><name val="Calibri"/><family val="2"/>'
            "</font>" % (extra, tam))


# Fonts: 0 normal, 1 bold, 2 bold 14, 3 italic. Nothing below 11 points: fitted to the
# page width, the sheets print at about three quarters of their size and must stay legible.
FUENTES = [_fuente(), _fuente("<b/>"), _fuente("<b/>", 14), _fuente("<i/>")]
# Fills: 0 and 1 are required by the format; 2 grey for headings, 3 light grey for sections.
RELLENOS = [
    '<fill><patternFill patternType="none"/></fill>',
    '<fill><patternFill patternType="gray125"/></fill>',
    '<fill><patternFill patternType="solid"><fgColor rgb="FFD9D9D9"/>'
    '<bgColor indexed="64"/></patternFill></fill>',
    '<fill><patternFill patternType="solid"><fgColor rgb="FFF2F2F2"/>'
    '<bgColor indexed="64"/></patternFill></fill>',
]


def _borde(izq="", der="", arr="", aba=""):
    lados = []
    for nombre, estilo in (("left", izq), ("right", der), ("top", arr), ("bottom", aba)):
        if not estilo:
            lados.append("<%s/>" % nombre)
        else:
            lados.append('<%s style="%s"><color indexed="64"/></%s>' % (nombre, estilo, nombre))
    return "<border>%s<diagonal/></border>" % "".join(lados)


# Borders: 0 none, 1 thin on all four sides, 2 thin line below (to write or sign on).
# Column styles carry none: a column's style shows on every empty cell of the column.
BORDES = [_borde(), _borde("thin", "thin", "thin", "thin"), _borde(aba="thin")]

# name: (numFmtId, fontId, fillId, borderId, horizontal, vertical, wrap[, options])
# options: "rotar" writes the text upwards, "libre" leaves the cell editable on a protected sheet.
ESTILOS = {
    "normal": (0, 0, 0, 0, None, None, False),
    "titulo": (0, 2, 0, 0, None, "center", False),
    "seccion": (0, 1, 3, 0, None, None, False),
    "etiqueta": (0, 0, 0, 0, None, "center", False),
    "etiqueta_caja": (0, 0, 0, 1, "left", "center", True),
    "nota": (0, 3, 0, 0, None, None, False),
    "grupo": (0, 1, 3, 1, "center", "center", False),
    "encabezado": (0, 1, 2, 1, "center", "center", True),
    "encabezado_vertical": (0, 1, 2, 1, "center", "center", True, "rotar"),
    "valor_texto": (0, 0, 0, 1, "left", "center", True),
    "valor_centro": (0, 0, 0, 1, "center", "center", True),
    "valor_general": (0, 0, 0, 1, "right", "center", False),
    "valor_entero": (3, 0, 0, 1, None, "center", False),
    "valor_dec1": (164, 0, 0, 1, None, "center", False),
    "valor_dec2": (4, 0, 0, 1, None, "center", False),
    "valor_bc": (2, 0, 0, 1, None, "center", False),
    "valor_tir": (165, 0, 0, 1, None, "center", False),
    "col_numero": (0, 0, 0, 0, "center", "center", False),
    "col_texto": (0, 0, 0, 0, None, "center", True),
    "col_entero": (3, 0, 0, 0, None, "center", False),
    "col_bc": (2, 0, 0, 0, None, "center", False),
    "col_tir": (165, 0, 0, 0, None, "center", False),
    "total_rotulo": (0, 1, 0, 0, None, "center", False),
    "total_valor": (3, 1, 0, 0, None, "center", False),
    "firma_rotulo": (0, 0, 0, 0, "right", "bottom", False),
    "firma_linea": (0, 0, 0, 2, "left", "bottom", False, "libre"),
    "instruccion": (0, 0, 0, 0, "left", "top", True),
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


def filas_de(texto):
    a, b = (int(x) for x in texto.split(":"))
    if not 1 <= a <= b:
        raise ValueError("filas no válidas: " + texto)
    return a, b


class Hoja:
    def __init__(self, nombre):
        self.nombre = nombre
        self.apaisada = False
        self.margenes = (2.5, 1.5, 2.0, 2.0, 0.8, 0.8)
        self.encabezado = ""
        self.pie = ""
        self.repetir = None
        self.area = None
        self.ocultas = set()
        self.nombres = []  # (name, reference without the sheet)
        self.anchos = {}
        self.altos = {}
        self.estilo_columna = {}
        self.uniones = []
        self.celdas = {}  # (row, col) -> (ref, style, text or None)


def leer_fuente(ruta):
    hojas = []
    with open(ruta, encoding="utf-8") as f:
        for num, linea in enumerate(f, 1):
            linea = linea.rstrip("\n")
            if not linea.strip() or linea.lstrip().startswith("#"):
                continue
            partes = linea.split(None, 2)
            clave = partes[0]
            try:
                if clave == "hoja":
                    hojas.append(Hoja(linea.split(None, 1)[1].strip()))
                    continue
                if not hojas:
                    raise ValueError("falta la línea hoja antes de " + clave)
                p = hojas[-1]
                if clave == "apaisada":
                    p.apaisada = True
                elif clave == "vertical":
                    p.apaisada = False
                elif clave == "margenes":
                    valores = tuple(float(x) for x in linea.split()[1:])
                    if len(valores) != 6:
                        raise ValueError("margenes lleva seis medidas")
                    p.margenes = valores
                elif clave in ("encabezado", "pie"):
                    setattr(p, clave, linea.split(None, 1)[1].strip())
                elif clave == "repetir":
                    p.repetir = filas_de(partes[1])
                elif clave == "area":
                    a, b = partes[1].split(":")
                    separar_celda(a), separar_celda(b)
                    p.area = partes[1]
                elif clave == "ocultar":
                    a, b = filas_de(partes[1])
                    p.ocultas.update(range(a, b + 1))
                elif clave == "nombre":
                    p.nombres.append((partes[1], partes[2].strip()))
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
    if not hojas:
        raise SystemExit("%s: no define ninguna hoja" % ruta)
    return hojas


def xml_estilos():
    fmts = "".join('<numFmt numFmtId="%d" formatCode="%s"/>' % (i, escape(c, {'"': "&quot;"}))
                   for i, c in sorted(FORMATOS_PROPIOS.items()))
    xfs = []
    for nombre in NOMBRES_ESTILO:
        fmt, fuente, relleno, borde, horiz, vert, ajuste = ESTILOS[nombre][:7]
        opciones = ESTILOS[nombre][7:]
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
        hijos = ""
        if horiz or vert or ajuste or "rotar" in opciones:
            atr += ' applyAlignment="1"'
            hijos = "<alignment"
            if horiz:
                hijos += ' horizontal="%s"' % horiz
            if vert:
                hijos += ' vertical="%s"' % vert
            if "rotar" in opciones:
                hijos += ' textRotation="90"'
            if ajuste:
                hijos += ' wrapText="1"'
            hijos += "/>"
        if "libre" in opciones:
            atr += ' applyProtection="1"'
            hijos += '<protection locked="0"/>'
        xfs.append("<xf %s>%s</xf>" % (atr, hijos) if hijos else "<xf %s/>" % atr)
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


def xml_hoja(p, cadenas, primera):
    filas = {}
    for (fila, col), celda in p.celdas.items():
        filas.setdefault(fila, {})[col] = celda
    for fila in set(p.altos) | p.ocultas:
        filas.setdefault(fila, {})
    refs = [(f, c) for f in filas for c in filas[f]]
    if refs:
        dim = "%s%d:%s%d" % (letras(min(c for _, c in refs)), min(f for f, _ in refs),
                             letras(max(c for _, c in refs)), max(f for f, _ in refs))
    else:
        dim = "A1"

    out = [DECL, '<worksheet xmlns="%s" xmlns:r="%s">' % (NS_MAIN, NS_REL)]
    out.append('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>')
    out.append('<dimension ref="%s"/>' % dim)
    out.append('<sheetViews><sheetView showGridLines="0"%s workbookViewId="0">'
               '<selection activeCell="A1" sqref="A1"/></sheetView></sheetViews>'
               % (' tabSelected="1"' if primera else ""))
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
        if fila in p.ocultas:
            atr += ' hidden="1"'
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
            elif texto.startswith("="):
                # no cached result: both spreadsheet programs compute it on opening
                out.append('<c r="%s" s="%d"><f>%s</f></c>' % (ref, s, escape(texto[1:])))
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
    izq, der, arr, aba, enc, pie = (round(m * CM, 4) for m in p.margenes)
    out.append('<pageMargins left="%r" right="%r" top="%r" bottom="%r" header="%r" footer="%r"/>'
               % (izq, der, arr, aba, enc, pie))
    out.append('<pageSetup paperSize="1" orientation="%s" fitToWidth="1" fitToHeight="0"/>'
               % ("landscape" if p.apaisada else "portrait"))
    if p.encabezado or p.pie:
        out.append("<headerFooter>")
        if p.encabezado:
            out.append("<oddHeader>%s</oddHeader>" % escape(p.encabezado))
        if p.pie:
            out.append("<oddFooter>%s</oddFooter>" % escape(p.pie))
        out.append("</headerFooter>")
    out.append("</worksheet>")
    return "".join(out)


def xml_cadenas(cadenas):
    items = []
    for t in cadenas:
        conserva = ' xml:space="preserve"' if t != t.strip() else ""
        items.append("<si><t%s>%s</t></si>" % (conserva, escape(t)))
    return (DECL + '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>'
            % (NS_MAIN, len(cadenas), len(cadenas), "".join(items)))


def citar_hoja(nombre):
    return "'%s'" % nombre.replace("'", "''") if re.search(r"[^A-Za-z0-9_]", nombre) else nombre


def absoluta(ref):
    """A1:G80 -> $A$1:$G$80; row ranges ($58:$66) stay as they are."""
    return re.sub(r"\b([A-Z]{1,3})([0-9]+)\b", r"$\1$\2", ref)


def nombres_definidos(hojas):
    nombres = []
    for i, h in enumerate(hojas):
        hoja = citar_hoja(h.nombre)
        if h.area:
            nombres.append(("_xlnm.Print_Area", i, "%s!%s" % (hoja, absoluta(h.area))))
        if h.repetir:
            nombres.append(("_xlnm.Print_Titles", i, "%s!$%d:$%d" % ((hoja,) + h.repetir)))
        for nombre, ref in h.nombres:
            nombres.append((nombre, None, "%s!%s" % (hoja, ref)))
    nombres.sort(key=lambda n: (n[0].lower(), -1 if n[1] is None else n[1]))
    if not nombres:
        return ""
    return ("<definedNames>" + "".join(
        '<definedName name="%s"%s>%s</definedName>'
        % (n, "" if i is None else ' localSheetId="%d"' % i, escape(r)) for n, i, r in nombres)
        + "</definedNames>")


def partes_libro(hojas):
    cadenas = []
    xml_hojas = [xml_hoja(h, cadenas, i == 0) for i, h in enumerate(hojas)]
    ct = "application/vnd.openxmlformats-officedocument."
    tipos = (DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" '
             'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="%s'
             'spreadsheetml.sheet.main+xml"/>' % ct
             + "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="%s'
                       'spreadsheetml.worksheet+xml"/>' % (i + 1, ct) for i in range(len(hojas)))
             + '<Override PartName="/xl/styles.xml" ContentType="%s'
             'spreadsheetml.styles+xml"/>' % ct
             + '<Override PartName="/xl/sharedStrings.xml" ContentType="%s'
             'spreadsheetml.sharedStrings+xml"/>' % ct
             + '<Override PartName="/docProps/app.xml" ContentType="%s'
             'extended-properties+xml"/>' % ct
             + "</Types>")
    rels = (DECL + '<Relationships xmlns="%s">' % NS_PKG_REL
            + '<Relationship Id="rId1" Type="%sofficeDocument" Target="xl/workbook.xml"/>'
            % TIPO_REL
            + '<Relationship Id="rId2" Type="%sextended-properties" Target="docProps/app.xml"/>'
            % TIPO_REL
            + "</Relationships>")
    app = (DECL + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/'
           'extended-properties"><Application>TelpaVidu</Application></Properties>')
    n = len(hojas)
    libro = (DECL + '<workbook xmlns="%s" xmlns:r="%s">' % (NS_MAIN, NS_REL)
             + '<bookViews><workbookView activeTab="0"/></bookViews>'
             + "<sheets>"
             + "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>'
                       % (escape(h.nombre, {'"': "&quot;"}), i + 1, i + 1)
                       for i, h in enumerate(hojas))
             + "</sheets>"
             + nombres_definidos(hojas)
             + '<calcPr calcId="191029" fullCalcOnLoad="1"/>'
             + "</workbook>")
    rels_libro = (DECL + '<Relationships xmlns="%s">' % NS_PKG_REL
                  + "".join('<Relationship Id="rId%d" Type="%sworksheet" '
                            'Target="worksheets/sheet%d.xml"/>' % (i + 1, TIPO_REL, i + 1)
                            for i in range(n))
                  + '<Relationship Id="rId%d" Type="%sstyles" Target="styles.xml"/>'
                  % (n + 1, TIPO_REL)
                  + '<Relationship Id="rId%d" Type="%ssharedStrings" Target="sharedStrings.xml"/>'
                  % (n + 2, TIPO_REL)
                  + "</Relationships>")
    return ([
        ("[Content_Types].xml", tipos),
        ("_rels/.rels", rels),
        ("docProps/app.xml", app),
        ("xl/workbook.xml", libro),
        ("xl/_rels/workbook.xml.rels", rels_libro),
    ] + [("xl/worksheets/sheet%d.xml" % (i + 1), x) for i, x in enumerate(xml_hojas)] + [
        ("xl/styles.xml", xml_estilos()),
        ("xl/sharedStrings.xml", xml_cadenas(cadenas)),
    ])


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
