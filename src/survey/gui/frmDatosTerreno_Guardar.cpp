#include "survey/gui/frmDatosTerreno.h"

#include "app/Module1.h"
#include "evaluation/Entradas.h"
#include "scope/gui/Listas.h"
#include "survey/Guardado.h"
#include "survey/Tramos.h"

#include <QDateEdit>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

// "Guardar": stores the evaluated section as a new project, or in place of the project being
// corrected, then resets the form.

void frmDatosTerreno::cmdGuardar_Click() {
    // Enabled only by an evaluation that still applies; the inputs it was made from are stored.
    if (!ultimaEvaluacion_ || !registroEvaluado_)
        return;
    if (const QString falta = evaluation::verificarIdentificacion(*registroEvaluado_);
        !falta.isEmpty()) {
        plataforma_.mensajes.informar(platform::kTituloInformacion, falta);
        return;
    }
    // The inspection's year and day as the form shows them now: they take no part in the
    // evaluation, so changing them asks for none.
    RegistroEncuesta registro = *registroEvaluado_;
    registro.anoPostulacion = anoCorreccion_ > 0 ? anoCorreccion_ : anoPostulacion();
    registro.fechaInspeccion = dteFechaInspeccion->date();
    if (const QString mala =
            survey::revisarFechaInspeccion(registro.fechaInspeccion, plataforma_.reloj.hoy());
        !mala.isEmpty()) {
        plataforma_.mensajes.informar(platform::kTituloInformacion,
                                      QStringLiteral("No se guardó: %1.").arg(mala));
        dteFechaInspeccion->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool correccion = proyectoEnCorreccion_ > 0;
    const survey::Guardado g =
        correccion ? survey::reemplazarProyecto(proyectoEnCorreccion_, registro, *ultimaEvaluacion_,
                                                plataforma_.reloj, Module1::conexion())
                   : survey::guardarProyecto(registro, *ultimaEvaluacion_, plataforma_.reloj,
                                             Module1::conexion());
    if (!g.ok()) {
        // Nothing was stored and the form keeps the section, so the user can try again.
        plataforma_.mensajes.error(platform::kTituloAplicacion, g.error);
        return;
    }
    const QString calle = registroEvaluado_->calleCalz;
    const QString calzada = registroEvaluado_->identifCalz;
    LimpiarFormulario();
    const bool repetir = chkRepetirCalle->isChecked();
    if (repetir) {
        txtNombreVia->setText(calle);
        scope::seleccionarEntrada(cbxCalzada, calzada);
    }
    avisar(QStringLiteral("Proyecto N° %1 %2")
               .arg(g.idProyecto)
               .arg(correccion ? QStringLiteral("corregido") : QStringLiteral("guardado")));
    // The next section starts at its first field to type, never in a field the reset hid.
    (repetir ? txtTrInicio : txtNombreVia)->setFocus(Qt::OtherFocusReason);
    if (correccion)
        emit proyectosCambiados();
}
