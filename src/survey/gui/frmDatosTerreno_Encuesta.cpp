#include "survey/gui/frmDatosTerreno.h"

#include "plan/gui/frmPlanInv.h"
#include "scope/gui/Listas.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// Survey form: fields, defaults, reset and leave checks.

void frmDatosTerreno::construirEncuesta() {}

void frmDatosTerreno::aplicarValoresPredeterminados() {
    // Until the failure lists exist, the start-up enables "Evaluar" as their defaults would.
    cmdProces->setEnabled(true);
}

void frmDatosTerreno::LimpiarFormulario() {
    scope::seleccionarEntrada(cbxAno, cbxAno->itemText(0));
    planInv_->fijarAno(cbxAno->currentText());
    for (QLabel* l :
         {lblIGr, lblC1, lblC2, lblC3, lblP, lblTMDA, lblVP, lblPolSug, lblCasoTipo, lblBNA, lblBC,
          lblTIR, lblSJGr, lblRPL, lblRePavCap, lblRepavAsf, lblPresup, lblPolitica})
        l->clear();
    cmdCancelar->setEnabled(false);
    cmdGuardar->setEnabled(false);
    cmdProces->setEnabled(false);
}
