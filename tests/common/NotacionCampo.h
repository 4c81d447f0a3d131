/*
 * Converts a field state to a one-string notation and back, and reads that notation from a live
 * QLineEdit. A selection is shown as brackets; with no selection, a bar marks the caret.
 */
#pragma once

#include "fields/ComportamientoCampos.h"

#include <QLineEdit>

// A field's text, caret and selection in one string: "12|,0" has the caret before the comma,
// "12,[5]" has the 5 selected.
namespace pruebas {

inline QString notacion(const fields::EstadoCampo& e) {
    QString s = e.texto;
    if (e.seleccion > 0) {
        // The closing bracket goes in first, so the cursor index still points at the start of the
        // selection.
        s.insert(e.cursor + e.seleccion, QLatin1Char(']'));
        s.insert(e.cursor, QLatin1Char('['));
    } else {
        s.insert(e.cursor, QLatin1Char('|'));
    }
    return s;
}

inline fields::EstadoCampo desdeNotacion(QString s) {
    fields::EstadoCampo e;
    const qsizetype abre = s.indexOf(QLatin1Char('['));
    if (abre >= 0) {
        const qsizetype cierra = s.indexOf(QLatin1Char(']'));
        e.cursor = int(abre);
        // For example, "12,[5]" gives abre 3 and cierra 5, so cursor 3, selection 1 and text
        // "12,5".
        e.seleccion = int(cierra - abre - 1);
        s.remove(cierra, 1);
        s.remove(abre, 1);
    } else {
        e.cursor = int(s.indexOf(QLatin1Char('|')));
        s.remove(e.cursor, 1);
    }
    e.texto = s;
    return e;
}

inline QString notacion(const QLineEdit* campo) {
    fields::EstadoCampo e;
    e.texto = campo->text();
    if (campo->hasSelectedText()) {
        e.cursor = campo->selectionStart();
        e.seleccion = campo->selectionLength();
    } else {
        e.cursor = campo->cursorPosition();
    }
    return notacion(e);
}

} // namespace pruebas
