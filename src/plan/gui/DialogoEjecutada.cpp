/*
 * Dialog that marks one project as executed, with its year and optional real cost, or removes that
 * mark. The constructor fills the fields from the project's stored mark, or offers the proposed
 * year when there is none. Each button stores its change through the plan functions at once. The
 * dialog closes only when the store succeeds, and then emits marcaCambiada with the project
 * number.
 */
#include "plan/gui/DialogoEjecutada.h"

#include "fields/TextoNumero.h"
#include "plan/Ejecuciones.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DialogoEjecutada::DialogoEjecutada(platform::Plataforma plataforma, const plan::FilaFicha& proyecto,
                                   int anoPropuesto, int anoEnCurso, const QSqlDatabase& bd,
                                   QWidget* parent)
    : QDialog(parent), plataforma_(plataforma), idProyecto_(proyecto.idProyecto),
      anoEnCurso_(anoEnCurso), bd_(bd) {
    setObjectName(QStringLiteral("dlgEjecutada"));
    setWindowTitle(QStringLiteral("Obra ejecutada"));
    auto* columna = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("Proyecto N° %1: %2")
                                  .arg(proyecto.idProyecto)
                                  .arg(plan::textoProyectoMarcado(proyecto.calle, proyecto.calzada,
                                                                  proyecto.desde, proyecto.hasta)),
                              this);
    rotulo->setObjectName(QStringLiteral("lblProyectoEjecutado"));
    rotulo->setWordWrap(true);
    rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    columna->addWidget(rotulo);

    auto* formulario = new QFormLayout;
    txtAno_ = new QLineEdit(this);
    txtAno_->setObjectName(QStringLiteral("txtAnoEjecucion"));
    txtAno_->setMaxLength(4);
    // A project already marked shows its stored year; an unmarked one gets anoPropuesto.
    txtAno_->setText(QString::number(proyecto.anoEjecucion.value_or(anoPropuesto)));
    txtAno_->setToolTip(QStringLiteral("Año en que se hizo la obra: de 2000 a %1").arg(anoEnCurso));
    txtCosto_ = new QLineEdit(this);
    txtCosto_->setObjectName(QStringLiteral("txtCostoReal"));
    txtCosto_->setAlignment(Qt::AlignRight);
    txtCosto_->setPlaceholderText(QStringLiteral("opcional"));
    txtCosto_->setToolTip(QStringLiteral("Lo que costó la obra, en UF, si se conoce "
                                         "(150.000 o 0,25); en blanco, sin costo real"));
    // The cost field stays blank, showing "opcional", when no real cost is stored.
    if (proyecto.costoReal)
        txtCosto_->setText(fields::formatear(*proyecto.costoReal, fields::Patron::DosDecimales));
    formulario->addRow(QStringLiteral("&Año de ejecución:"), txtAno_);
    formulario->addRow(QStringLiteral("&Costo real (UF):"), txtCosto_);
    columna->addLayout(formulario);

    auto* botones = new QDialogButtonBox(this);
    QPushButton* guardar =
        botones->addButton(QStringLiteral("Guardar"), QDialogButtonBox::AcceptRole);
    guardar->setObjectName(QStringLiteral("cmdGuardarEjecucion"));
    guardar->setDefault(true);
    // Only a project already marked has a mark to take away.
    if (proyecto.anoEjecucion) {
        QPushButton* quitar =
            botones->addButton(QStringLiteral("Quitar marca"), QDialogButtonBox::DestructiveRole);
        quitar->setObjectName(QStringLiteral("cmdQuitarEjecucion"));
        quitar->setToolTip(QStringLiteral("El proyecto deja de figurar como ejecutado"));
        connect(quitar, &QPushButton::clicked, this, &DialogoEjecutada::quitar);
    }
    QPushButton* cancelar =
        botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("cmdCancelarEjecucion"));
    // Guardar is wired to its own clicked signal, not to the box's accepted signal, so a refused
    // value leaves the dialog open; only guardar calls accept.
    connect(guardar, &QPushButton::clicked, this, &DialogoEjecutada::guardar);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    columna->addWidget(botones);
    // The year text starts selected, so typing replaces it.
    txtAno_->selectAll();
}

// Parsing comes first; the store runs only when parsing gave no error. Either error is shown and
// the dialog stays open.
void DialogoEjecutada::guardar() {
    const plan::DatosEjecucion d =
        plan::leerEjecucion(txtAno_->text(), txtCosto_->text(), anoEnCurso_);
    QString error = d.error;
    if (error.isEmpty())
        error = plan::marcarEjecutada(idProyecto_, d.ano, d.costoReal, bd_);
    if (!error.isEmpty()) {
        // The dialog stays, with what was typed, so the user can mend it or cancel.
        plataforma_.mensajes.error(platform::kTituloAplicacion, error);
        // When the parsed data is not ok but its year lies in 2000..anoEnCurso_, the cost is taken
        // to be at fault and gets the focus. Example: "2024" with a bad cost and anoEnCurso_ 2025
        // focuses the cost field. Every other case, a failed store included, focuses the year.
        const bool anoLeido = d.ano >= 2000 && d.ano <= anoEnCurso_;
        (!d.ok() && anoLeido ? txtCosto_ : txtAno_)->setFocus();
        return;
    }
    // The signal is emitted after accept, so receivers see a dialog that has already finished as
    // accepted.
    accept();
    emit marcaCambiada(idProyecto_);
}

// Removes the stored mark; on failure the error is shown and the dialog stays open.
void DialogoEjecutada::quitar() {
    if (const QString error = plan::desmarcarEjecutada(idProyecto_, bd_); !error.isEmpty()) {
        plataforma_.mensajes.error(platform::kTituloAplicacion, error);
        return;
    }
    accept();
    emit marcaCambiada(idProyecto_);
}
