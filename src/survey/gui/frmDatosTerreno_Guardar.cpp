#include "survey/gui/frmDatosTerreno.h"

#include "app/Module1.h"
#include "survey/Guardado.h"

// "Guardar": stores the evaluated section as a new project, then resets the form.

void frmDatosTerreno::cmdGuardar_Click() {
    // Enabled only by an evaluation that still applies; the inputs it was made from are stored.
    if (!ultimaEvaluacion_ || !registroEvaluado_)
        return;
    const survey::Guardado g = survey::guardarProyecto(*registroEvaluado_, *ultimaEvaluacion_,
                                                       plataforma_.reloj, Module1::conexion());
    if (!g.ok()) {
        // Nothing was stored and the form keeps the section, so the user can try again.
        plataforma_.mensajes.error(platform::kTituloAplicacion, g.error);
        return;
    }
    LimpiarFormulario();
    avisar(QStringLiteral("Proyecto N° %1 guardado").arg(g.idProyecto));
}
