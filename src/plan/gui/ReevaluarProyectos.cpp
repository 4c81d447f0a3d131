/*
 * Reevaluates a commune's calculated projects in two steps that share `revisada_`. `reevaluar`
 * resolves the commune code, computes the review with `survey::revisarReevaluacion` and keeps it
 * in `revisada_`. It then either reports an error or that there is nothing to do, or builds a
 * confirmation that lists only the projects whose figures change, plus the ones that failed.
 * "Guardar" runs `guardar`, which hands that same review to `survey::reevaluar`. Only on success
 * does it close the confirmation, emit `proyectosReevaluados` and report counts and the backup
 * path.
 */
#include "plan/gui/ReevaluarProyectos.h"

#include "fields/TextoNumero.h"
#include "scope/Territorio.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Reevaluar proyectos");

// "1.234 → 1.500" when the value changes, the value alone when it does not.
QString antesDespues(bool cambia, const QString& antes, const QString& despues) {
    // When `cambia` is false only the new value is shown, even if the two texts differ. For
    // example (true, "1.234", "1.500") gives "1.234 → 1.500".
    return cambia ? antes + QStringLiteral(" → ") + despues : despues;
}

// An empty optional prints "—", so a project with no earlier B/C shows "— → " followed by the new
// value.
QString numero(const std::optional<double>& v, QString (*texto)(double)) {
    return v ? texto(*v) : QStringLiteral("—");
}

QString agrupado(double v) {
    return fields::textoAgrupado(v);
}

QString plano(double v) {
    return fields::textoPlano(v);
}

// Only n == 1 takes the singular text. Every other count, zero included, fills `%1` of the plural
// with the grouped number: n = 0 gives "0 cambian" and n = 1500 gives "1.500 cambian".
QString cuenta(qsizetype n, const QString& uno, const QString& varios) {
    return n == 1 ? uno : varios.arg(fields::textoAgrupado(double(n)));
}

} // namespace

ReevaluarProyectos::ReevaluarProyectos(QWidget* ventana, platform::Plataforma& plataforma)
    : QObject(ventana), ventana_(ventana), plataforma_(plataforma) {}

// Needs a commune chosen in the main window. The review is recomputed on every call and replaces
// any earlier one in `revisada_`.
void ReevaluarProyectos::reevaluar(const QString& nombreComuna, const QSqlDatabase& bd) {
    const QString codigo = scope::codigoComuna(nombreComuna, bd);
    // An empty code means the name matched no commune in `bd`.
    if (codigo.isEmpty()) {
        plataforma_.mensajes.informar(platform::kTituloInformacion,
                                      QStringLiteral("Elija una comuna en la ventana principal."));
        return;
    }
    // The wait cursor only covers the computation. It is restored before any message box so that
    // box does not show a busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    revisada_ = survey::revisarReevaluacion(codigo, false, bd);
    QApplication::restoreOverrideCursor();
    if (!revisada_.ok()) {
        plataforma_.mensajes.error(platform::kTituloAplicacion, revisada_.error);
        return;
    }
    // Nothing to change and nothing failing: no dialog is built.
    if (revisada_.proyectos.isEmpty() && revisada_.fallidos.isEmpty()) {
        plataforma_.mensajes.informar(
            platform::kTituloInformacion,
            QStringLiteral("Los proyectos de %1 están calculados con los costos unitarios e "
                           "indicadores vigentes; no hay nada que reevaluar.")
                .arg(nombreComuna));
        return;
    }
    mostrarConfirmacion(bd);
}

void ReevaluarProyectos::mostrarConfirmacion(const QSqlDatabase& bd) {
    // `confirmacion_` is a QPointer, so it is null once a previous dialog closed and deleted
    // itself (WA_DeleteOnClose). This keeps at most one confirmation alive.
    delete confirmacion_;
    auto* d = new QDialog(ventana_);
    confirmacion_ = d;
    d->setObjectName(QStringLiteral("dlgReevaluar"));
    d->setWindowTitle(kTitulo);
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* capas = new QVBoxLayout(d);
    const survey::Reevaluacion& r = revisada_;
    const qsizetype cambian = r.cambian();
    // Failed projects are not in `proyectos`, so they count in the heading but not here. For
    // example 5 projects of which 3 change, plus 2 failed, read "7 proyectos calculados" and "3
    // cambian y 2 quedan con las mismas cifras".
    const qsizetype iguales = r.proyectos.size() - cambian;
    QString texto =
        QStringLiteral("%1: %2 con costos unitarios o indicadores que cambiaron después.")
            .arg(r.nombreComuna, cuenta(r.proyectos.size() + r.fallidos.size(),
                                        QStringLiteral("1 proyecto calculado"),
                                        QStringLiteral("%1 proyectos calculados")));
    // With only failed projects the "Con los vigentes" sentence is left out. With `iguales` at
    // zero the " y …" part is empty.
    if (!r.proyectos.isEmpty())
        texto += QStringLiteral(" Con los vigentes, %1%2.")
                     .arg(cuenta(cambian, QStringLiteral("1 cambia"), QStringLiteral("%1 cambian")),
                          iguales == 0
                              ? QString()
                              : QStringLiteral(" y ") +
                                    cuenta(iguales, QStringLiteral("1 queda con las mismas cifras"),
                                           QStringLiteral("%1 quedan con las mismas cifras")));
    auto* resumen = new QLabel(texto, d);
    resumen->setObjectName(QStringLiteral("lblReevaluacion"));
    resumen->setWordWrap(true);
    capas->addWidget(resumen);

    auto* t = new QTableWidget(0, 8, d);
    t->setObjectName(QStringLiteral("tblCambios"));
    t->setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Calle"),
                                  QStringLiteral("Calzada"), QStringLiteral("Desde"),
                                  QStringLiteral("Hasta"), QStringLiteral("Presupuesto (UF)"),
                                  QStringLiteral("Acción"), QStringLiteral("B/C")});
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    for (const survey::CambioProyecto& c : r.proyectos) {
        // Unchanged projects appear only in the summary count, never as rows.
        if (!c.cambia())
            continue;
        const int f = t->rowCount();
        t->insertRow(f);
        const QStringList celdas{
            QString::number(c.idProyecto),
            c.calle,
            c.calzada,
            c.desde,
            c.hasta,
            antesDespues(c.cambiaPresupuesto(), numero(c.presupuestoAntes, agrupado),
                         agrupado(c.presupuestoDespues)),
            antesDespues(c.cambiaAccion(), c.accionAntes, c.accionDespues),
            antesDespues(c.cambiaBC(), numero(c.bcAntes, plano), plano(c.bcDespues))};
        for (int k = 0; k < celdas.size(); ++k)
            t->setItem(f, k, new QTableWidgetItem(celdas.at(k)));
    }
    t->resizeColumnsToContents();
    // The table is hidden when no row was added, e.g. when every project keeps its figures or all
    // of them failed.
    t->setVisible(t->rowCount() > 0);
    capas->addWidget(t, 1);

    // At most 20 failed names are listed. With 23, twenty lines follow the heading and then "… y 3
    // más.".
    if (!r.fallidos.isEmpty()) {
        auto* fallidos = new QLabel(
            cuenta(r.fallidos.size(),
                   QStringLiteral("1 proyecto no se puede evaluar y queda como estaba; "
                                  "corríjalo desde «Ficha de Proyectos»:"),
                   QStringLiteral("%1 proyectos no se pueden evaluar y quedan como estaban; "
                                  "corríjalos desde «Ficha de Proyectos»:")) +
                QLatin1Char('\n') + r.fallidos.mid(0, 20).join(QLatin1Char('\n')) +
                (r.fallidos.size() > 20
                     ? QStringLiteral("\n… y %1 más.").arg(r.fallidos.size() - 20)
                     : QString()),
            d);
        fallidos->setObjectName(QStringLiteral("lblFallidos"));
        fallidos->setWordWrap(true);
        fallidos->setTextInteractionFlags(Qt::TextSelectableByMouse);
        capas->addWidget(fallidos);
    }

    auto* botones = new QDialogButtonBox(d);
    QPushButton* botonGuardar =
        botones->addButton(QStringLiteral("Guardar"), QDialogButtonBox::AcceptRole);
    botonGuardar->setObjectName(QStringLiteral("cmdGuardarReevaluacion"));
    botonGuardar->setToolTip(QStringLiteral("Guarda los nuevos resultados; los proyectos "
                                            "conservan su número y su programación"));
    // With nothing but failed projects there is nothing to store, so "Guardar" stays disabled.
    botonGuardar->setEnabled(!r.proyectos.isEmpty());
    QPushButton* cancelar =
        botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("cmdCancelarReevaluacion"));
    // The lambda keeps its own copy of `bd`, because the reference parameter may not outlive this
    // call. Only `clicked` is connected here, not `accepted`, so the dialog stays open until
    // `guardar` succeeds and accepts it.
    connect(botonGuardar, &QPushButton::clicked, this, [this, bd] { guardar(bd); });
    connect(botones, &QDialogButtonBox::rejected, d, &QDialog::reject);
    capas->addWidget(botones);
    d->resize(900, 480);
    // `open()` shows the dialog window-modal and returns at once, so `reevaluar` ends before the
    // user chooses.
    d->open();
}

void ReevaluarProyectos::guardar(const QSqlDatabase& bd) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Works on the commune of the stored review and passes that review in, rather than the name
    // given to `reevaluar`.
    const survey::Reevaluacion r =
        survey::reevaluar(revisada_.comuna, false, plataforma_.reloj, bd, &revisada_);
    QApplication::restoreOverrideCursor();
    if (!r.ok()) {
        // Nothing was stored; the confirmation stays so the user can cancel it.
        plataforma_.mensajes.error(platform::kTituloAplicacion, r.error);
        return;
    }
    // Checked because the dialog may already be gone. Accepting it also deletes it through
    // WA_DeleteOnClose.
    if (confirmacion_)
        confirmacion_->accept();
    // Emitted before the modal message, so the lists are reread while the message is on screen.
    emit proyectosReevaluados();
    QString texto =
        QStringLiteral("%1 de %2 %3; %4. Conservan su número y su programación.")
            .arg(cuenta(r.proyectos.size(), QStringLiteral("1 proyecto"),
                        QStringLiteral("%1 proyectos")),
                 r.nombreComuna,
                 r.proyectos.size() == 1 ? QStringLiteral("se reevaluó")
                                         : QStringLiteral("se reevaluaron"),
                 cuenta(r.cambian(), QStringLiteral("1 cambió"), QStringLiteral("%1 cambiaron")));
    // An empty `respaldo` adds no backup sentence.
    if (!r.respaldo.isEmpty())
        texto += QStringLiteral("\n\nLa base de datos anterior quedó respaldada en:\n%1")
                     .arg(QDir::toNativeSeparators(r.respaldo));
    plataforma_.mensajes.informar(platform::kTituloInformacion, texto);
}
