#!/usr/bin/env python3
"""Prints workbooks to PDF with LibreOffice Calc (headless) and reports, for each one, the
number of pages and the smallest type size on them, and every word that the printout cuts
across two lines (as "REPAVIMENTACIÓ" / "N" in a column too narrow for it), so the print setup
of the templates and the exports can be checked as a user would see it on paper.

Usage: tools/revisar_impresion.py [--png CARPETA] LIBRO.xlsx...

  --png CARPETA  also writes every page as a PNG image (pdftoppm, 60 dpi) into CARPETA

A cut word is found in the PDF's words and their positions (pdftotext -bbox): a piece at the
end of a line and the piece that starts the next line of the same cell, below it, which joined
make a word of the workbook's texts while the first piece alone is none.

Needs libreoffice-calc-nogui (or libreoffice-calc), poppler-utils and, so that the type
measures as on a machine with Calibri, fonts-crosextra-carlito. Each run uses its own
LibreOffice profile, so it does not disturb an open LibreOffice.
Exit status: 0 done and no word cut, 1 some word is cut across lines, 2 a tool is missing or
a conversion failed.
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
import zlib

NUMERO = rb"[-+]?(?:\d+\.?\d*|\.\d+)"
TOKEN = re.compile(rb"(" + NUMERO + rb")|(/[^\s/\[\]()<>]+)|([A-Za-z'\"*]+)|(\[|\]|<[^>]*>|\((?:\\.|[^\\)])*\))")


def flujos(pdf):
    """Yields the decompressed content of every Flate stream of the file."""
    for m in re.finditer(rb"stream\r?\n", pdf):
        fin = pdf.find(b"endstream", m.end())
        try:
            yield zlib.decompress(pdf[m.end():fin])
        except zlib.error:
            continue


def escala(m):
    a, b, c, d = m[:4]
    return abs(a * d - b * c) ** 0.5


def multiplicar(m, n):
    a, b, c, d, e, f = m
    A, B, C, D, E, F = n
    return [a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D,
            e * A + f * C + E, e * B + f * D + F]


def tamanos(contenido):
    """Type sizes as printed: the Tf size times the scale of the text and graphics matrices."""
    pila, ctm, tm, pendiente, numeros = [], [1, 0, 0, 1, 0, 0], [1, 0, 0, 1, 0, 0], None, []
    for num, _nombre, op, _otro in TOKEN.findall(contenido):
        if num:
            numeros.append(float(num))
            continue
        if op == b"q":
            pila.append(ctm)
        elif op == b"Q" and pila:
            ctm = pila.pop()
        elif op == b"cm" and len(numeros) >= 6:
            ctm = multiplicar(numeros[-6:], ctm)
        elif op == b"BT":
            tm = [1, 0, 0, 1, 0, 0]
        elif op == b"Tm" and len(numeros) >= 6:
            tm = numeros[-6:]
        elif op == b"Tf" and numeros:
            pendiente = numeros[-1]
        elif op in (b"Tj", b"TJ", b"'", b'"') and pendiente:
            yield round(pendiente * escala(tm) * escala(ctm), 2)
        if op:
            numeros = []


def revisar(pdf_ruta):
    with open(pdf_ruta, "rb") as f:
        pdf = f.read()
    paginas = len(re.findall(rb"/Type\s*/Page\b", pdf))
    todos = [t for flujo in flujos(pdf) if b"BT" in flujo for t in tamanos(flujo)]
    return paginas, (min(todos) if todos else None), (max(todos) if todos else None)


PUNTUACION = ".,:;()[]\"'«»¡!¿?%"
PALABRA_PDF = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">'
                         r"(.*?)</word>")


def limpia(palabra):
    return palabra.strip(PUNTUACION)


def palabras_del_libro(libro):
    """Every word of the workbook's texts: shared strings, inline strings, headers, footers."""
    palabras = set()
    with zipfile.ZipFile(libro) as z:
        for nombre in z.namelist():
            if not nombre.endswith(".xml") or not nombre.startswith("xl/"):
                continue
            xml = z.read(nombre).decode("utf-8", "replace")
            for t in re.findall(r"<(?:\w+:)?(?:t|oddHeader|oddFooter)(?:\s[^>]*)?>(.*?)</", xml,
                                re.S):
                for p in html.unescape(t).split():
                    if limpia(p):
                        palabras.add(limpia(p))
    return palabras


def palabras_cortadas(pdf, palabras):
    """(page, first piece, second piece) of every word cut across lines in the PDF."""
    texto = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True,
                           check=False).stdout
    cortadas = []
    for n, pagina in enumerate(texto.split("<page ")[1:], start=1):
        ws = [(float(a), float(b), float(c), float(d), html.unescape(t))
              for a, b, c, d, t in PALABRA_PDF.findall(pagina)]
        for x0, y0, x1, y1, t in ws:
            pieza = limpia(t).rstrip("-")
            if not pieza or pieza in palabras:
                continue
            alto = y1 - y0
            for u0, v0, _u1, _v1, s in ws:
                # The next line of the same cell: just below, starting no further right than
                # the piece ends.
                if not (0.4 * alto < v0 - y0 < 1.8 * alto and x0 - 2 * alto <= u0 <= x1):
                    continue
                resto = limpia(s)
                if resto and pieza + resto in palabras:
                    cortadas.append((n, t, s))
                    break
    return cortadas


def main():
    args = sys.argv[1:]
    png = None
    if len(args) >= 2 and args[0] == "--png":
        png, args = args[1], args[2:]
    if not args or any(a.startswith("-") for a in args):
        print(__doc__.strip())
        return 0 if args and args[0] in ("-h", "--help") else 1
    faltan = [p for p in ("libreoffice", "pdftoppm", "pdftotext") if not shutil.which(p)]
    if faltan:
        print("Falta: %s (instale libreoffice-calc-nogui y poppler-utils)." % ", ".join(faltan),
              file=sys.stderr)
        return 2
    estado = 0
    with tempfile.TemporaryDirectory(prefix="revisar-impresion-") as tmp:
        perfil = "file://" + os.path.join(tmp, "perfil")
        for libro in args:
            orden = ["libreoffice", "-env:UserInstallation=" + perfil, "--headless",
                     "--convert-to", "pdf", "--outdir", tmp, libro]
            subprocess.run(orden, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=300)
            pdf = os.path.join(tmp, os.path.splitext(os.path.basename(libro))[0] + ".pdf")
            if not os.path.exists(pdf):
                print("%s: LibreOffice no pudo convertirlo a PDF." % libro, file=sys.stderr)
                estado = 2
                continue
            paginas, menor, mayor = revisar(pdf)
            print("%s: %d páginas, letra de %s a %s puntos" % (
                libro, paginas, str(menor).replace(".", ","), str(mayor).replace(".", ",")))
            cortadas = palabras_cortadas(pdf, palabras_del_libro(libro))
            if cortadas:
                estado = max(estado, 1)
                print("%s: %d palabras cortadas entre dos líneas:" % (libro, len(cortadas)))
                for pagina, a, b in cortadas[:20]:
                    print("  página %d: «%s» / «%s»" % (pagina, a, b))
                if len(cortadas) > 20:
                    print("  y %d más" % (len(cortadas) - 20))
            else:
                print("%s: ninguna palabra cortada entre dos líneas" % libro)
            if png:
                os.makedirs(png, exist_ok=True)
                base = os.path.join(png, os.path.splitext(os.path.basename(libro))[0])
                subprocess.run(["pdftoppm", "-png", "-r", "60", pdf, base], check=False)
                shutil.copy(pdf, base + ".pdf")
    return estado


if __name__ == "__main__":
    sys.exit(main())
