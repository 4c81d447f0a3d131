#pragma once

#include <QComboBox>
#include <QTest>

// Chooses a pick-list entry as a user does: the list has the focus and the arrow keys move
// through it, so the list's own handling runs exactly as for a real choice.
inline void elegirConTeclado(QComboBox* c, const QString& texto) {
    const int destino = c->findText(texto);
    QVERIFY2(destino >= 0, qPrintable(texto));
    c->setFocus(Qt::TabFocusReason);
    while (c->currentIndex() != destino)
        QTest::keyClick(c, c->currentIndex() < destino ? Qt::Key_Down : Qt::Key_Up);
}
