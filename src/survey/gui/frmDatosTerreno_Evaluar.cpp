#include "survey/gui/frmDatosTerreno.h"

#include "app/Module1.h"
#include "evaluation/Entradas.h"
#include "evaluation/Evaluacion.h"
#include "evaluation/Textos.h"
#include "scope/Territorio.h"

#include <QLabel>
#include <QPushButton>

// "Evaluar": evaluates the section on screen and shows the result, which the save then reads.

void frmDatosTerreno::cmdProces_Click() {
    const RegistroEncuesta registro = leerRegistro();
    // A refused input is told before anything is asked.
    if (const QString rechazo = evaluation::verificarEntradas(registro); !rechazo.isEmpty()) {
        plataforma_.mensajes.error(platform::kTituloAplicacion, rechazo);
        return;
    }
    // Unusual measures are asked about, as a campaign file warns about them.
    if (const QList<evaluation::Observacion> inusuales = evaluation::valoresInusuales(registro);
        !inusuales.isEmpty()) {
        QString pregunta = QStringLiteral("Valores poco usuales:");
        for (const evaluation::Observacion& o : inusuales)
            pregunta += QChar(13) + o.motivo + QLatin1Char('.');
        if (!plataforma_.mensajes.preguntar(platform::kTituloInformacion,
                                            pregunta + QChar(13) + QChar(13) +
                                                QStringLiteral("¿Evaluar de todos modos?")))
            return;
    }
    if (evaluation::sinTransito(registro) &&
        !plataforma_.mensajes.preguntar(platform::kTituloInformacion,
                                        QStringLiteral("Todos los conteos de tránsito son 0.") +
                                            QChar(13) + QStringLiteral("¿Evaluar de todos modos?")))
        return;
    const evaluation::Evaluacion ev =
        evaluation::evaluar(registro, codigoComuna_, Module1::conexion());
    // The cost level is a plain notice: no icon.
    if (!ev.mensajeCostos.isEmpty())
        plataforma_.mensajes.avisar(platform::kTituloInformacion, ev.mensajeCostos);
    if (!ev.ok()) {
        // Nothing was shown yet: the window and its commands stay as they were.
        plataforma_.mensajes.error(platform::kTituloAplicacion, ev.error);
        return;
    }

    evaluation::Resultado resultado = *ev.resultado;
    if (ultimaEvaluacion_)
        evaluation::conservarCantidadesDelOtroPavimento(resultado.cantidades, resultado.hormigon,
                                                        ultimaEvaluacion_->cantidades);
    mostrarResultado(resultado);
    ultimaEvaluacion_ = std::move(resultado);
    registroEvaluado_ = registro;
    mostrarVigencia(true);
    avisar({});

    cmdGuardar->setEnabled(true);
    cmdCancelar->setEnabled(true);
    actualizarEvaluar();
}

void frmDatosTerreno::mostrarResultado(const evaluation::Resultado& r) {
    const evaluation::TextosResultado t = evaluation::textosResultado(r);
    lblIGr->setText(t.igr);
    lblC1->setText(t.c1);
    lblC2->setText(t.c2);
    lblC3->setText(t.c3);
    lblP->setText(t.p);
    lblTMDA->setText(t.tmda);
    lblVP->setText(t.vp);
    lblCasoTipo->setText(t.casoTipo);
    lblPolSug->setText(t.polSugerida);
    lblBNA->setText(t.bna);
    lblBC->setText(t.bc);
    lblTIR->setText(t.tir);
    lblPolitica->setText(t.politica);
    lblSJGr->setText(t.cantidades.sjgr);
    lblRPL->setText(t.cantidades.rpl);
    lblRePavCap->setText(t.cantidades.rePavCap);
    // Concrete has no fourth quantity column: its label keeps what it had.
    if (t.cantidades.repavAsf)
        lblRepavAsf->setText(*t.cantidades.repavAsf);
    lblPresup->setText(t.cantidades.presup);
}

void frmDatosTerreno::mostrarVigencia(bool vigente) {
    for (QLabel* l :
         {lblIGr, lblC1, lblC2, lblC3, lblP, lblTMDA, lblVP, lblPolSug, lblCasoTipo, lblBNA, lblBC,
          lblTIR, lblSJGr, lblRPL, lblRePavCap, lblRepavAsf, lblPresup, lblPolitica})
        l->setEnabled(vigente);
}

// A change that leaves the record as evaluated (the upper case written on leaving a text
// field) keeps the result; any other needs a fresh "Evaluar" before the section can be stored.
void frmDatosTerreno::entradaCambiada() {
    if (registroEvaluado_ && leerRegistro() != *registroEvaluado_) {
        registroEvaluado_.reset();
        mostrarVigencia(false);
        cmdGuardar->setEnabled(false);
        cmdCancelar->setEnabled(false);
    }
    actualizarEvaluar();
}

void frmDatosTerreno::actualizarEvaluar() {
    QString tooltip = QStringLiteral("Procesar la información de terreno");
    bool habilitado = false;
    if (registroEvaluado_) {
        tooltip = QStringLiteral("El resultado en pantalla es el de estos datos: guárdelo o "
                                 "cancélelo");
    } else {
        QStringList falta = evaluation::faltaParaEvaluar(leerRegistro());
        if (codigoComuna_ == scope::kComunaNinguna)
            falta.prepend(QStringLiteral("Comuna"));
        habilitado = falta.isEmpty();
        if (!habilitado)
            tooltip =
                QStringLiteral("Para evaluar falta: %1").arg(falta.join(QStringLiteral(", ")));
    }
    cmdProces->setEnabled(habilitado);
    cmdProces->setToolTip(tooltip);
    cmdProces->setAccessibleDescription(tooltip);
}
