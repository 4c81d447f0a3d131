#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

// "Buscar calle:" and its field, as the project and section lists show them, added to `fila`.
inline QLineEdit* agregarBuscarCalle(QHBoxLayout* fila, const QString& nombre, QWidget* padre) {
    auto* campo = new QLineEdit(padre);
    campo->setObjectName(nombre);
    campo->setPlaceholderText(QStringLiteral("parte del nombre de la calle"));
    campo->setClearButtonEnabled(true);
    campo->setAccessibleName(QStringLiteral("Buscar calle"));
    auto* rotulo = new QLabel(QStringLiteral("Buscar calle:"), padre);
    rotulo->setBuddy(campo);
    fila->addWidget(rotulo);
    fila->addWidget(campo, 1);
    return campo;
}
