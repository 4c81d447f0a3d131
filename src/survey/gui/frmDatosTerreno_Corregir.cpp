/*
 * Loads a stored survey into the form for one of two jobs: correcting a stored project, or
 * starting a new inspection from a section's last survey. Both read the record and resolve its
 * commune to a scope. If either step fails, they show a message and return false. Otherwise they
 * reset the form, choose the scope level by level, load every field and enable Evaluar. Only the
 * correction path marks the form through marcarCorreccion. cancelarCorreccion resets the form and
 * reports that the project did not change.
 */
#include "survey/gui/frmDatosTerreno.h"

#include "app/Module1.h"
#include "scope/Territorio.h"
#include "scope/gui/Listas.h"
#include "survey/Correccion.h"
#include "survey/Tramos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Correcting a stored project: its survey in the form, marked, until it is stored again or
// the correction is cancelled.

bool frmDatosTerreno::corregirProyecto(qint64 idProyecto) {
    const survey::ProyectoLeido p = survey::leerProyecto(idProyecto, Module1::conexion());
    const std::optional<scope::Ambito> ambito =
        p.ok() ? scope::ambitoDeComuna(p.registro.idOficial, Module1::conexion()) : std::nullopt;
    // Both failures return before the reset, so a survey that cannot be read leaves the form as it
    // was.
    if (!p.ok() || !ambito) {
        plataforma_.mensajes.error(
            platform::kTituloAplicacion,
            p.ok() ? QStringLiteral("El proyecto N° %1 es de una comuna («%2») que no está en la "
                                    "base de datos; no se puede corregir.")
                         .arg(idProyecto)
                         .arg(p.registro.idOficial)
                   : p.error);
        return false;
    }
    LimpiarFormulario();
    // The scope comes before the fields because the record's commune is not loaded by
    // cargarRegistro; it is chosen through the cascade.
    elegirAmbito(*ambito);
    cargarRegistro(p.registro);
    // The correction keeps the inspection's year and shows its day.
    anoCorreccion_ = p.registro.anoPostulacion;
    if (p.registro.fechaInspeccion.isValid())
        dteFechaInspeccion->setDate(p.registro.fechaInspeccion);
    // The mark is set after the reset and the load, so the banner appears only once the form holds
    // that project's survey.
    marcarCorreccion(idProyecto);
    avisar({});
    cmdProces->setEnabled(true);
    txtNombreVia->setFocus(Qt::OtherFocusReason);
    return true;
}

bool frmDatosTerreno::nuevaInspeccion(qint64 idTramo) {
    const survey::ProyectoLeido p = survey::ultimaInspeccion(idTramo, Module1::conexion());
    const std::optional<scope::Ambito> ambito =
        p.ok() ? scope::ambitoDeComuna(p.registro.idOficial, Module1::conexion()) : std::nullopt;
    if (!p.ok() || !ambito) {
        plataforma_.mensajes.error(platform::kTituloAplicacion,
                                   p.ok() ? QStringLiteral("El tramo N° %1 es de una comuna que "
                                                           "no está en la base de datos.")
                                                .arg(idTramo)
                                          : p.error);
        return false;
    }
    // The year chosen stays: the reset would take it back to this year's.
    const QString ano = cbxAno->currentText();
    // The year text is read before the reset and chosen again after it, so the user's year
    // survives. No correction mark is set here, so Guardar stores a new inspection beside the
    // earlier ones.
    LimpiarFormulario();
    scope::seleccionarEntrada(cbxAno, ano);
    elegirAmbito(*ambito);
    cargarRegistro(p.registro);
    avisar(QStringLiteral("Nueva inspección de %1: revise los valores, evalúe y guarde")
               .arg(p.registro.calleCalz));
    cmdProces->setEnabled(true);
    txtNombreVia->setFocus(Qt::OtherFocusReason);
    return true;
}

void frmDatosTerreno::cancelarCorreccion() {
    // The number is taken before the reset so the notice can name it. A value of 0 means no
    // correction was open, and then no notice is shown.
    const qint64 id = proyectoEnCorreccion_;
    LimpiarFormulario();
    if (id > 0)
        avisar(QStringLiteral("Corrección cancelada: el proyecto N° %1 no cambió").arg(id));
}

void frmDatosTerreno::marcarCorreccion(qint64 idProyecto) {
    proyectoEnCorreccion_ = idProyecto;
    lblCorreccion->setText(QStringLiteral("Corrigiendo el proyecto N° %1").arg(idProyecto));
    // With 0 only the banner hides; its text is still overwritten.
    pbxCorreccion->setVisible(idProyecto > 0);
}
