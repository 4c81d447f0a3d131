/*
 * Lists a commune's road sections and acts on the ones selected. `cargar` stores the commune code,
 * name and database, which every later reload and write uses, so it must run before any action.
 * `recargar` reads the sections into `tramos_`, and `llenar` rebuilds the tree, tagging each row
 * with its index in `tramos_`. `elegidos` maps the visible selected rows back through that index,
 * and `habilitar` enables the buttons from that count. Renaming and merging write through
 * `survey`, then set `cambiado_` and reload. "Nueva inspección" emits a signal and accepts the
 * dialog.
 */
#include "plan/gui/VentanaTramos.h"

#include "fields/TextoNumero.h"
#include "plan/PlanModelos.h"
#include "plan/gui/BuscarCalle.h"
#include "plan/gui/DialogoHistorial.h"
#include "platform/Mensajes.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The tree's columns, in header order. `NumColumnas` is the column count used when resizing.
enum Columna { Calle, Calzada, Desde, Hasta, Inspecciones, Ano, Fecha, P, Accion, NumColumnas };

// `simplified()` trims the text and collapses runs of whitespace left by blank or padded parts of
// the name.
QString textoTramo(const survey::NombreTramo& n) {
    return QStringLiteral("%1 %2, de %3 a %4")
        .arg(n.calle, n.calzada, n.desde, n.hasta)
        .simplified();
}

} // namespace

VentanaTramos::VentanaTramos(platform::Plataforma plataforma, QWidget* parent)
    : QDialog(parent), plataforma_(plataforma) {
    setObjectName(QStringLiteral("VentanaTramos"));
    setWindowTitle(QStringLiteral("Tramos de la comuna"));
    auto* columna = new QVBoxLayout(this);

    auto* busqueda = new QHBoxLayout;
    txtBuscar_ = agregarBuscarCalle(busqueda, QStringLiteral("txtBuscarTramo"), this);
    columna->addLayout(busqueda);

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("trvTramos"));
    lista_->setAccessibleName(QStringLiteral("Tramos de la comuna"));
    lista_->setHeaderLabels(
        {QStringLiteral("Calle"), QStringLiteral("Calzada"), QStringLiteral("Desde"),
         QStringLiteral("Hasta"), QStringLiteral("Inspecciones"), QStringLiteral("Último año"),
         QStringLiteral("Fecha"), QStringLiteral("P"), QStringLiteral("Acción")});
    lista_->setRootIsDecorated(false);
    lista_->setUniformRowHeights(true);
    // Extended selection lets two rows be chosen for a merge.
    lista_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lista_->setToolTip(QStringLiteral("Elija un tramo; para fusionar, dos (Ctrl+clic)"));
    columna->addWidget(lista_, 1);

    auto* botones = new QHBoxLayout;
    // Each button is added to the bottom row in call order, to the left of the stretch.
    const auto boton = [&](const char* nombre, const QString& texto, const QString& ayuda) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombre));
        b->setToolTip(ayuda);
        botones->addWidget(b);
        return b;
    };
    cmdHistorial_ = boton("cmdHistorialTramo", QStringLiteral("Historial"),
                          QStringLiteral("Todas las inspecciones del tramo elegido"));
    cmdNueva_ = boton("cmdNuevaInspeccion", QStringLiteral("Nueva inspección"),
                      QStringLiteral("Abrir el formulario con la última encuesta del tramo, para "
                                     "guardar una inspección nueva junto a las anteriores"));
    cmdRenombrar_ = boton("cmdRenombrarTramo", QStringLiteral("Renombrar…"),
                          QStringLiteral("Corregir cómo se escribe el tramo elegido"));
    cmdFusionar_ = boton("cmdFusionarTramos", QStringLiteral("Fusionar…"),
                         QStringLiteral("Unir dos tramos que un error de escritura separó; se "
                                        "conservan todas sus inspecciones"));
    botones->addStretch();
    auto* cerrar = new QDialogButtonBox(this);
    // "Cerrar" rejects the dialog, while a new inspection accepts it.
    cerrar->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    connect(cerrar, &QDialogButtonBox::rejected, this, &QDialog::reject);
    botones->addWidget(cerrar);
    columna->addLayout(botones);

    // Every edit of the search refilters at once. The double-click's item argument is ignored,
    // since `historialElegido` works from the selection.
    connect(txtBuscar_, &QLineEdit::textChanged, this, &VentanaTramos::filtrar);
    connect(lista_, &QTreeWidget::itemSelectionChanged, this, &VentanaTramos::habilitar);
    connect(lista_, &QTreeWidget::itemDoubleClicked, this, &VentanaTramos::historialElegido);
    connect(cmdHistorial_, &QPushButton::clicked, this, &VentanaTramos::historialElegido);
    connect(cmdNueva_, &QPushButton::clicked, this, &VentanaTramos::nuevaInspeccionElegida);
    connect(cmdRenombrar_, &QPushButton::clicked, this, &VentanaTramos::renombrarElegido);
    connect(cmdFusionar_, &QPushButton::clicked, this, &VentanaTramos::fusionar);
    // Nothing is selected yet, so this disables all four buttons.
    habilitar();
    resize(1000, 560);
}

bool VentanaTramos::cargar(const QString& codigo, const QString& nombre, const QSqlDatabase& bd) {
    // These are stored before `recargar`, which reads `codigo_` and `bd_`.
    codigo_ = codigo;
    nombre_ = nombre;
    bd_ = bd;
    setWindowTitle(QStringLiteral("Tramos de la comuna %1").arg(nombre));
    return recargar();
}

bool VentanaTramos::recargar() {
    survey::LecturaTramos l = survey::leerTramos(codigo_, bd_);
    // On failure `tramos_` and the tree keep their previous contents.
    if (!l.ok()) {
        plataforma_.mensajes.error(platform::kTituloAplicacion, l.error);
        return false;
    }
    tramos_ = std::move(l.tramos);
    llenar();
    return true;
}

void VentanaTramos::llenar() {
    // Clearing deletes the old items, so the indices stored in them never outlive a reload.
    lista_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(tramos_.size());
    for (qsizetype i = 0; i < tramos_.size(); ++i) {
        const survey::TramoRed& t = tramos_.at(i);
        auto* item = new QTreeWidgetItem({t.nombre.calle, t.nombre.calzada, t.nombre.desde,
                                          t.nombre.hasta, QString::number(t.inspecciones),
                                          t.ano ? QString::number(*t.ano) : QString(),
                                          t.fecha.toString(QStringLiteral("dd-MM-yyyy")),
                                          t.p ? fields::textoPlano(*t.p) : QString(), t.accion});
        // Stores the row's index in `tramos_`, which is how `elegidos` and `elegir` find the
        // section behind a row.
        item->setData(0, Qt::UserRole, qlonglong(i));
        // The numeric columns (inspections, year, P) are right-aligned.
        for (const int c : {Inspecciones, Ano, P})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    lista_->addTopLevelItems(items);
    for (int c = 0; c < NumColumnas; ++c)
        lista_->resizeColumnToContents(c);
    // Reapplies the current search so a reload keeps the filter. It also recomputes the buttons.
    filtrar();
}

void VentanaTramos::filtrar() {
    // An empty or all-blank search shows every row. Otherwise a row stays visible only when its
    // street, passed through `sinAcentos`, contains the search text passed through it too.
    const QString buscado = plan::sinAcentos(txtBuscar_->text().trimmed());
    for (int i = 0; i < lista_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lista_->topLevelItem(i);
        item->setHidden(!buscado.isEmpty() &&
                        !plan::sinAcentos(item->text(Calle)).contains(buscado));
    }
    habilitar();
}

QList<const survey::TramoRed*> VentanaTramos::elegidos() const {
    // In list order, whatever order they were chosen in: "1" and "2" of a merge read as listed.
    QList<qsizetype> posiciones;
    // Hidden rows are skipped even when selected, so a search that hides a selected row also drops
    // it from the buttons' count.
    for (QTreeWidgetItem* item : lista_->selectedItems())
        if (!item->isHidden())
            posiciones.append(item->data(0, Qt::UserRole).toLongLong());
    // Sorting the indices gives list order, because `llenar` adds the rows in `tramos_` order.
    std::sort(posiciones.begin(), posiciones.end());
    QList<const survey::TramoRed*> r;
    for (const qsizetype i : posiciones)
        r.append(&tramos_.at(i));
    return r;
}

void VentanaTramos::elegir(const QList<qint64>& ids) {
    lista_->clearSelection();
    for (int i = 0; i < lista_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lista_->topLevelItem(i);
        // Matches on `idTramo`. Ids not listed are ignored, and hidden rows may be selected but
        // `elegidos` skips them.
        if (ids.contains(tramos_.at(item->data(0, Qt::UserRole).toLongLong()).idTramo))
            item->setSelected(true);
    }
}

void VentanaTramos::habilitar() {
    const qsizetype n = elegidos().size();
    // History, new inspection and rename need exactly one section, and merge needs exactly two.
    cmdHistorial_->setEnabled(n == 1);
    cmdNueva_->setEnabled(n == 1);
    cmdRenombrar_->setEnabled(n == 1);
    cmdFusionar_->setEnabled(n == 2);
}

void VentanaTramos::historialElegido() {
    const QList<const survey::TramoRed*> e = elegidos();
    if (e.size() == 1)
        DialogoHistorial::abrir(plataforma_, e.first()->idTramo, this);
}

void VentanaTramos::nuevaInspeccionElegida() {
    const QList<const survey::TramoRed*> e = elegidos();
    if (e.size() != 1)
        return;
    // Passes the section's last project, then closes the window with accept.
    emit nuevaInspeccion(e.first()->idTramo, e.first()->ultimoProyecto);
    accept();
}

void VentanaTramos::renombrarElegido() {
    const QList<const survey::TramoRed*> e = elegidos();
    if (e.size() != 1)
        return;
    // A copy, so the values shown and renamed stay fixed across the modal `exec`, independent of
    // `tramos_`.
    const survey::TramoRed tramo = *e.first();
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Renombrar tramo"));
    auto* forma = new QFormLayout(&d);
    const QList<std::pair<QString, QString>> campos{
        {QStringLiteral("Calle:"), tramo.nombre.calle},
        {QStringLiteral("Calzada:"), tramo.nombre.calzada},
        {QStringLiteral("Desde:"), tramo.nombre.desde},
        {QStringLiteral("Hasta:"), tramo.nombre.hasta}};
    QList<QLineEdit*> lineas;
    for (const auto& [rotulo, valor] : campos) {
        auto* l = new QLineEdit(valor, &d);
        // The label without its colon, e.g. "Calle:" becomes "Calle".
        l->setAccessibleName(rotulo.chopped(1));
        forma->addRow(rotulo, l);
        lineas.append(l);
    }
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Renombrar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    forma->addRow(botones);
    connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Cancelling changes nothing.
    if (d.exec() != QDialog::Accepted)
        return;
    // Each field is whitespace-simplified, e.g. "  Los   Aromos " becomes "Los Aromos".
    renombrar(tramo.idTramo,
              {lineas.at(0)->text().simplified(), lineas.at(1)->text().simplified(),
               lineas.at(2)->text().simplified(), lineas.at(3)->text().simplified()});
}

bool VentanaTramos::renombrar(qint64 idTramo, const survey::NombreTramo& nombre) {
    const survey::TramoRed* tramo = nullptr;
    // Leaves `tramo` null when `idTramo` is not listed.
    for (const survey::TramoRed& t : tramos_)
        if (t.idTramo == idTramo)
            tramo = &t;
    // An unknown id or an unchanged name returns false without any message.
    if (!tramo || tramo->nombre == nombre)
        return false;
    // Only the street is required, and the other three parts may be left empty.
    if (nombre.calle.isEmpty()) {
        plataforma_.mensajes.informar(platform::kTituloInformacion,
                                      QStringLiteral("Escriba la calle del tramo."));
        return false;
    }
    if (!plataforma_.mensajes.preguntar(
            platform::kTituloAplicacion,
            QStringLiteral("¿Renombrar «%1» como «%2»? Sus %3 inspecciones tomarán el nombre "
                           "nuevo.")
                .arg(textoTramo(tramo->nombre), textoTramo(nombre))
                .arg(tramo->inspecciones)))
        return false;
    const QString error = survey::renombrarTramo(idTramo, nombre, bd_);
    if (!error.isEmpty()) {
        plataforma_.mensajes.error(platform::kTituloAplicacion, error);
        return false;
    }
    // Set before reloading, so the plan window's lists are refreshed even if the reload itself
    // fails.
    cambiado_ = true;
    recargar();
    plataforma_.mensajes.informar(
        platform::kTituloInformacion,
        QStringLiteral("Tramo renombrado: «%1».").arg(textoTramo(nombre)));
    return true;
}

bool VentanaTramos::fusionar() {
    const QList<const survey::TramoRed*> e = elegidos();
    if (e.size() != 2) {
        plataforma_.mensajes.informar(
            platform::kTituloInformacion,
            QStringLiteral("Elija los dos tramos a fusionar (Ctrl+clic)."));
        return false;
    }
    // Copies rather than pointers, because `recargar` below replaces `tramos_`, and `conservado`
    // is still read after it.
    const survey::TramoRed a = *e.at(0);
    const survey::TramoRed b = *e.at(1);
    const int eleccion = plataforma_.mensajes.elegir(
        platform::kTituloAplicacion,
        QStringLiteral("Fusionar dos tramos: las inspecciones de ambos (%1 y %2) quedarán en el "
                       "tramo que se conserve, con su nombre.\n\n1: «%3»\n2: «%4»\n\n¿Cuál se "
                       "conserva?")
            .arg(a.inspecciones)
            .arg(b.inspecciones)
            .arg(textoTramo(a.nombre), textoTramo(b.nombre)),
        {QStringLiteral("Conservar el 1"), QStringLiteral("Conservar el 2"),
         QStringLiteral("Cancelar")});
    // Only 0 and 1 go ahead; anything else, such as 2 for "Cancelar", stores nothing.
    if (eleccion != 0 && eleccion != 1)
        return false;
    const survey::TramoRed& conservado = eleccion == 0 ? a : b;
    const survey::TramoRed& absorbido = eleccion == 0 ? b : a;
    const QString error = survey::fusionarTramos(conservado.idTramo, absorbido.idTramo, bd_);
    if (!error.isEmpty()) {
        plataforma_.mensajes.error(platform::kTituloAplicacion, error);
        // Reloads even after an error, so the list shows what the database now holds.
        recargar();
        return false;
    }
    cambiado_ = true;
    recargar();
    // Reselects the kept section in the rebuilt list.
    elegir({conservado.idTramo});
    plataforma_.mensajes.informar(
        platform::kTituloInformacion,
        QStringLiteral("Tramos fusionados: las %1 inspecciones quedaron en «%2».")
            .arg(a.inspecciones + b.inspecciones)
            .arg(textoTramo(conservado.nombre)));
    return true;
}
