#pragma once

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

// Pick lists are changed by program without running their handlers; the caller runs the
// handler itself where the selection must take effect, as a user's choice would.
namespace scope {

inline void rellenarLista(QComboBox* lista, const QStringList& entradas) {
    const QSignalBlocker bloqueo(lista);
    lista->clear();
    lista->addItems(entradas);
}

// Selects the entry with this text; false when the list has none.
inline bool seleccionarEntrada(QComboBox* lista, const QString& texto) {
    const QSignalBlocker bloqueo(lista);
    const int i = lista->findText(texto, Qt::MatchExactly);
    if (i >= 0)
        lista->setCurrentIndex(i);
    return i >= 0;
}

} // namespace scope
