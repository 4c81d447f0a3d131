#pragma once

#include "evaluation/Resultado.h"

#include <QString>

#include <optional>

// Captions of the result labels, as the main window shows them.
namespace evaluation {

// The quantity columns and the budget of one pavement and policy.
struct TextosCantidades {
    QString sjgr;                    // lblSJGr
    QString rpl;                     // lblRPL
    QString rePavCap;                // lblRePavCap
    std::optional<QString> repavAsf; // lblRepavAsf; asphalt only
    QString presup;                  // lblPresup: "UF  " and the grouped budget
};

TextosCantidades textosCantidades(bool hormigon, const QString& nomPolitica, const Cantidades& c,
                                  float presupuesto);

struct TextosResultado {
    QString igr, c1, c2;
    QString c3; // empty for concrete
    QString p, tmda, vp, casoTipo, polSugerida, politica, bna, bc, tir;
    TextosCantidades cantidades;
};

TextosResultado textosResultado(const Resultado& r);

} // namespace evaluation
