#include "survey/gui/frmDatosTerreno.h"

#include "app/Module1.h"
#include "evaluation/Entradas.h"
#include "survey/Guardado.h"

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
    const bool correccion = proyectoEnCorreccion_ > 0;
    const survey::Guardado g =
        correccion
            ? survey::reemplazarProyecto(proyectoEnCorreccion_, *registroEvaluado_,
                                         *ultimaEvaluacion_, plataforma_.reloj, Module1::conexion())
            : survey::guardarProyecto(*registroEvaluado_, *ultimaEvaluacion_, plataforma_.reloj,
                                      Module1::conexion());
    if (!g.ok()) {
        // Nothing was stored and the form keeps the section, so the user can try again.
        plataforma_.mensajes.error(platform::kTituloAplicacion, g.error);
        return;
    }
    LimpiarFormulario();
    avisar(QStringLiteral("Proyecto N° %1 %2")
               .arg(g.idProyecto)
               .arg(correccion ? QStringLiteral("corregido") : QStringLiteral("guardado")));
    if (correccion)
        emit proyectosCambiados();
}
