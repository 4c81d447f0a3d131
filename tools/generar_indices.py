#!/usr/bin/env python3
"""Generates data/IndicesModificados.csv, the illustrative indicator table.

No official table of economic indicators per typical case is available to the
project, so the program ships this illustrative one. It must be replaced by the
official table before the figures are used in a real investment request.

One row per typical-case key and policy, for every key the evaluation can build:
  concrete: traffic class 1-4 x heavy-traffic class 1-3 x condition "10".."50"
  asphalt:  traffic class 1-4 x heavy-traffic class 1-3 x condition "1".."4"
            x failure class "1", "2"
and each policy: BASICA (reference "1"), INTERMEDIA ("2"), REPAVIMENTACION ("3").
idCasoTipico = key + reference character.

The rule is simple and monotone:
  deterioration d in [0, 1]: 1 for the worst condition class, 0 for the best;
      for asphalt the failure class "2" adds 0.15 (capped at 1).
  traffic factor T = 1.0, 2.2, 4.0, 7.0 for traffic class 1..4;
  heavy factor H = 1.0, 1.3, 1.7 for heavy-traffic class 1..3;
  policy factor f: BASICA 0.4 + 1.6 (1 - d), INTERMEDIA 1.0 + 0.8 (1 - |2d - 1|),
      REPAVIMENTACION 0.3 + 1.7 d  (a worse condition favours the heavier policy);
  BC  = round(0.6 T H f, 2)          (more traffic gives more benefit)
  BNA = round(cost (BC - 1) 4), cost = 300, 1200, 4000 UF for the three policies
  TIR = round(6 + 14 ln BC, 1) in percent when BC >= 1, empty otherwise.
"""
import csv
import math
import os

POLITICAS = [("BÁSICA", "1", 300.0), ("INTERMEDIA", "2", 1200.0), ("REPAVIMENTACIÓN", "3", 4000.0)]
TRAFICO = [1.0, 2.2, 4.0, 7.0]
PESADOS = [1.0, 1.3, 1.7]


def factor(politica, d):
    if politica == "BÁSICA":
        return 0.4 + 1.6 * (1.0 - d)
    if politica == "INTERMEDIA":
        return 1.0 + 0.8 * (1.0 - abs(2.0 * d - 1.0))
    return 0.3 + 1.7 * d


def claves():
    for t in range(1, 5):
        for v in range(1, 4):
            for p in range(1, 6):
                yield f"{t}{v}{p}0", t, v, (5 - p) / 4.0
            for p in range(1, 5):
                for falla in (1, 2):
                    d = min(1.0, (4 - p) / 3.0 + (0.15 if falla == 2 else 0.0))
                    yield f"{t}{v}{p}{falla}", t, v, d


def main():
    destino = os.path.join(os.path.dirname(__file__), "..", "data", "IndicesModificados.csv")
    with open(destino, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["NomPolitica", "idCasoTipico", "IdenticoCT", "AnoPolitica", "BNA", "BC", "TIR"])
        for clave, t, v, d in claves():
            for nombre, ref, costo in POLITICAS:
                bc = round(0.6 * TRAFICO[t - 1] * PESADOS[v - 1] * factor(nombre, d), 2)
                bna = round(costo * (bc - 1.0) * 4.0)
                tir = f"{round(6.0 + 14.0 * math.log(bc), 1)}" if bc >= 1.0 else ""
                w.writerow([nombre, clave + ref, clave, "1", bna, f"{bc:.2f}", tir])


if __name__ == "__main__":
    main()
