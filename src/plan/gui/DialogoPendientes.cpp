/*
 * Builds and runs the dialog that lists earlier years' pending projects as ticked rows and brings
 * the ticked ones into the current year. The constructor lays out the summary label, the tree and
 * the footer buttons, then calls llenar, which writes the label and the rows. elegidos reads the
 * ticks back through the project number kept under Qt::UserRole, and traer hands those ids to
 * plan::traerPendientes. On failure the pending list is read again and refilled, or the dialog is
 * rejected when nothing is left; on success it is accepted and only then emits traidos.
 */
#include "plan/gui/DialogoPendientes.h"

#include "fields/TextoNumero.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column indices in header order; Columnas is their count, used to size every column.
enum Columna { Ano, Numero, Calle, Calzada, Desde, Hasta, Accion, Presupuesto, BC, Columnas };

} // namespace

DialogoPendientes::DialogoPendientes(platform::Plataforma plataforma, const QString& codigo,
                                     const QString& nombre, int ano,
                                     const QList<plan::Pendiente>& pendientes,
                                     const QSqlDatabase& bd, QWidget* parent)
    : QDialog(parent), plataforma_(plataforma), codigo_(codigo), nombre_(nombre), ano_(ano),
      bd_(bd) {
    setObjectName(QStringLiteral("dlgPendientes"));
    setWindowTitle(QStringLiteral("Pendientes de años anteriores"));
    auto* columna = new QVBoxLayout(this);
    lblResumen_ = new QLabel(this);
    lblResumen_->setObjectName(QStringLiteral("lblPendientes"));
    lblResumen_->setWordWrap(true);
    columna->addWidget(lblResumen_);

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("trvPendientes"));
    lista_->setAccessibleName(QStringLiteral("Proyectos pendientes de años anteriores"));
    lista_->setRootIsDecorated(false);
    lista_->setUniformRowHeights(true);
    lista_->setAllColumnsShowFocus(true);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setHeaderLabels({QStringLiteral("Año"), QStringLiteral("N°"), QStringLiteral("Calle"),
                             QStringLiteral("Calzada"), QStringLiteral("Desde"),
                             QStringLiteral("Hasta"), QStringLiteral("Acción"),
                             QStringLiteral("Presupuesto (UF)"), QStringLiteral("B/C")});
    columna->addWidget(lista_, 1);

    auto* pie = new QHBoxLayout;
    // Auto-default is turned off so that focusing a footer button does not make it the button
    // Enter presses.
    const auto boton = [&](const char* nombreBoton, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombreBoton));
        b->setAutoDefault(false);
        pie->addWidget(b);
        return b;
    };
    connect(boton("cmdMarcarPendientes", QStringLiteral("Marcar todos")), &QPushButton::clicked,
            this, [this] { marcarTodos(true); });
    connect(boton("cmdDesmarcarPendientes", QStringLiteral("Desmarcar todos")),
            &QPushButton::clicked, this, [this] { marcarTodos(false); });
    pie->addStretch();
    auto* botones = new QDialogButtonBox(this);
    // Traer is wired through its own clicked signal, not the box's accepted, so the dialog closes
    // only when traer decides; Cancelar goes straight to reject.
    QPushButton* traer = botones->addButton(QStringLiteral("Traer"), QDialogButtonBox::AcceptRole);
    traer->setObjectName(QStringLiteral("cmdTraer"));
    traer->setToolTip(QStringLiteral("Los proyectos marcados pasan a la lista de %1, evaluados "
                                     "con los costos unitarios e indicadores vigentes")
                          .arg(ano));
    QPushButton* cancelar =
        botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("cmdCancelarPendientes"));
    connect(traer, &QPushButton::clicked, this, &DialogoPendientes::traer);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pie->addWidget(botones);
    columna->addLayout(pie);

    llenar(pendientes);
    resize(900, 480);
}

void DialogoPendientes::llenar(const QList<plan::Pendiente>& pendientes) {
    // The count picks singular or plural text, with grouped digits: 1 gives "1 proyecto
    // pendiente", 1234 gives the grouped form of 1234. The final arg fills both %3 markers with
    // the year.
    lblResumen_->setText(
        QStringLiteral("%1 de %2 de años anteriores a %3: ni ejecutados ni inspeccionados de "
                       "nuevo. Los marcados se traen a %3 con la misma encuesta y fecha de "
                       "inspección, evaluados con los costos unitarios e indicadores vigentes.")
            .arg(pendientes.size() == 1
                     ? QStringLiteral("1 proyecto pendiente")
                     : QStringLiteral("%1 proyectos pendientes")
                           .arg(fields::textoAgrupado(double(pendientes.size()))),
                 nombre_)
            .arg(ano_));
    // Built whole, then added at once: ten thousand items one at a time repaint each time.
    QList<QTreeWidgetItem*> filas;
    filas.reserve(pendientes.size());
    for (const plan::Pendiente& p : pendientes) {
        auto* f = new QTreeWidgetItem;
        f->setText(Ano, QString::number(p.ano));
        f->setText(Numero, QString::number(p.idProyecto));
        f->setText(Calle, p.calle);
        f->setText(Calzada, p.calzada);
        f->setText(Desde, p.desde);
        f->setText(Hasta, p.hasta);
        f->setText(Accion, p.accion);
        // A missing budget or B/C leaves its cell empty rather than showing zero.
        f->setText(Presupuesto, p.presupuesto ? fields::textoAgrupado(*p.presupuesto) : QString());
        f->setText(BC, p.bc ? fields::textoPlano(*p.bc) : QString());
        for (const int c : {int(Numero), int(Presupuesto), int(BC)})
            f->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // The project number is stored as data so elegidos reads it back without parsing the shown
        // text.
        f->setData(Numero, Qt::UserRole, p.idProyecto);
        f->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The tick lives in the year column, and every row starts ticked.
        f->setCheckState(Ano, Qt::Checked);
        filas.append(f);
    }
    // clear deletes the previous rows, so a refill after a failed bring replaces them instead of
    // adding to them.
    lista_->clear();
    lista_->addTopLevelItems(filas);
    // The view measures at most a thousand rows (its header's resize precision).
    for (int c = 0; c < Columnas; ++c)
        lista_->resizeColumnToContents(c);
}

// Walks the top-level rows in order and keeps the ticked ones; the result is empty when none is
// ticked.
QList<qint64> DialogoPendientes::elegidos() const {
    QList<qint64> ids;
    for (int i = 0; i < lista_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* f = lista_->topLevelItem(i);
        if (f->checkState(Ano) == Qt::Checked)
            ids.append(f->data(Numero, Qt::UserRole).toLongLong());
    }
    return ids;
}

void DialogoPendientes::marcarTodos(bool marcado) {
    for (int i = 0; i < lista_->topLevelItemCount(); ++i)
        lista_->topLevelItem(i)->setCheckState(Ano, marcado ? Qt::Checked : Qt::Unchecked);
}

void DialogoPendientes::traer() {
    const QList<qint64> ids = elegidos();
    // With nothing ticked the user is told and the dialog stays open.
    if (ids.isEmpty()) {
        plataforma_.mensajes.informar(
            platform::kTituloInformacion,
            QStringLiteral("Marque los proyectos que quiere traer a %1.").arg(ano_));
        return;
    }
    // The wait cursor is restored before any message box, so the box shows the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const plan::Traidos t = plan::traerPendientes(codigo_, ids, ano_, plataforma_.reloj, bd_);
    QApplication::restoreOverrideCursor();
    if (!t.ok()) {
        plataforma_.mensajes.error(platform::kTituloAplicacion, t.error);
        // Nothing was stored; what is pending now may differ (another user, say).
        const plan::LecturaPendientes l = plan::leerPendientes(codigo_, ano_, bd_);
        if (!l.ok() || l.pendientes.isEmpty())
            reject();
        else
            llenar(l.pendientes);
        return;
    }
    // The dialog is accepted before the signal, and the count is of the ids the bring returned,
    // not of those asked for.
    accept();
    emit traidos(t.ids.size());
}
