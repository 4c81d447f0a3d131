#pragma once

#include "platform/Reloj.h"

#include <QString>
#include <QTextStream>

// "telpavidu evaluar ARCHIVO": a survey campaign evaluated, and optionally stored, without a
// window.
namespace lote {

struct Opciones {
    QString archivo;
    QString salida; // standard output when empty
    bool guardar = false;
};

// Checks every line first; if any fails, prints each problem to `errores`, stores nothing and
// returns non-zero. Otherwise evaluates each section, stores them all in one transaction when
// asked, and writes one output line per section. Returns the process exit status.
int evaluarCampana(const Opciones& opciones, const platform::Reloj& reloj, QTextStream& salida,
                   QTextStream& errores);

} // namespace lote
