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
    bool correccion = proyectoEnCorreccion_ > 0;
    qint64 reemplazado = proyectoEnCorreccion_;
    bool reemplazo = false; // the year's inspection of the section, put in place of
    if (!correccion) {
        // A section has one inspection a year: a second would count it twice in that year.
        const survey::InspeccionDelAno previa =
            survey::inspeccionDelAno(registro.idOficial, survey::nombreTramo(registro),
                                     registro.anoPostulacion, Module1::conexion());
        if (!previa.error.isEmpty()) {
            plataforma_.mensajes.error(platform::kTituloAplicacion, previa.error);
            return;
        }
        if (previa.proyecto) {
            const int eleccion = plataforma_.mensajes.elegir(
                platform::kTituloInformacion,
                QStringLiteral("El tramo %1 (Calzada: %2) Desde: %3 Hasta: %4 ya tiene una "
                               "inspección de %5, el proyecto N° %6. Un tramo tiene una sola "
                               "inspección por año de postulación: puede reemplazarla por esta "
                               "(conserva su número y su marca en el programa) o cancelar y "
                               "elegir otro año.")
                    .arg(registro.calleCalz, registro.identifCalz, registro.inicioTramo,
                         registro.finTramo)
                    .arg(registro.anoPostulacion)
                    .arg(*previa.proyecto),
                {QStringLiteral("Reemplazar"), QStringLiteral("Cancelar")});
            if (eleccion != 0)
                return;
            correccion = true;
            reemplazo = true;
            reemplazado = *previa.proyecto;
        }
    }
    const survey::Guardado g =
        correccion ? survey::reemplazarProyecto(reemplazado, registro, *ultimaEvaluacion_,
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
               .arg(reemplazo    ? QStringLiteral("reemplazado")
                    : correccion ? QStringLiteral("corregido")
                                 : QStringLiteral("guardado")));
    // The next section starts at its first field to type, never in a field the reset hid.
    (repetir ? txtTrInicio : txtNombreVia)->setFocus(Qt::OtherFocusReason);
    if (correccion)
        emit proyectosCambiados();
}
