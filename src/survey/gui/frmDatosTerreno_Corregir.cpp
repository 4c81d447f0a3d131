#include "survey/gui/frmDatosTerreno.h"

#include <QFrame>
#include <QLabel>

// Correcting a stored project: its survey in the form, marked, until it is stored again or
// the correction is cancelled.

void frmDatosTerreno::cancelarCorreccion() {
    const qint64 id = proyectoEnCorreccion_;
    LimpiarFormulario();
    if (id > 0)
        avisar(QStringLiteral("Corrección cancelada: el proyecto N° %1 no cambió").arg(id));
}

void frmDatosTerreno::marcarCorreccion(qint64 idProyecto) {
    proyectoEnCorreccion_ = idProyecto;
    lblCorreccion->setText(QStringLiteral("Corrigiendo el proyecto N° %1").arg(idProyecto));
    pbxCorreccion->setVisible(idProyecto > 0);
}
