/*
 * Shows one section's inspection history as a 13-column table and a chart of index P over the
 * survey dates, and exports it as .xlsx or .csv. abrir builds the dialog, cargar reads the history
 * and hands it to mostrar, which keeps the rows in inspecciones_. The rows in inspecciones_ then
 * feed the heading, the chart's tooltips and both export formats. The dialog is shown only after a
 * successful read with at least one row.
 */
#include "plan/gui/DialogoHistorial.h"

#include "app/Module1.h"
#include "fields/TextoNumero.h"
#include "formats/LibroXlsx.h"
#include "plan/Exportacion.h"
#include "plan/gui/VistaGraficos.h"
#include "platform/Mensajes.h"
#include "platform/Salidas.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Empty text for a missing value; `entero` selects the grouped whole-number format, otherwise two
// decimals.
QString numero(const std::optional<double>& v, bool entero = false) {
    if (!v)
        return {};
    return entero ? fields::textoAgrupado(*v) : fields::formatear(*v, fields::Patron::DosDecimales);
}

// A point of the chart at its survey date (the middle of the year when the date is missing).
qreal momento(const plan::red::Inspeccion& i) {
    // The noon time of day puts each point in the middle of its day on the date axis.
    const QDate d = i.fecha.isValid() ? i.fecha : QDate(i.ano, 7, 1);
    return qreal(QDateTime(d, QTime(12, 0)).toMSecsSinceEpoch());
}

// Tooltip text of a chart point; the action and execution year are added only when present.
QString rotuloPunto(const plan::red::Inspeccion& i) {
    QString t = QStringLiteral("Año %1, %2: P %3")
                    .arg(i.ano)
                    .arg(i.fecha.toString(QStringLiteral("dd-MM-yyyy")),
                         i.p ? fields::textoPlano(*i.p) : QStringLiteral("sin valor"));
    if (!i.accion.isEmpty())
        t += QStringLiteral(", ") + i.accion;
    if (i.anoEjecucion)
        t += QStringLiteral(", ejecutada en %1").arg(*i.anoEjecucion);
    return t;
}

} // namespace

DialogoHistorial::DialogoHistorial(platform::Plataforma plataforma, QWidget* parent)
    : QDialog(parent), plataforma_(plataforma) {
    setObjectName(QStringLiteral("DialogoHistorial"));
    setWindowTitle(QStringLiteral("Historial del tramo"));
    auto* columna = new QVBoxLayout(this);
    lblTramo_ = new QLabel(this);
    lblTramo_->setObjectName(QStringLiteral("lblTramoHistorial"));
    lblTramo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = lblTramo_->font();
    f.setBold(true);
    lblTramo_->setFont(f);
    columna->addWidget(lblTramo_);

    // Column indexes here are used by mostrar: 7 Condición, 8 Acción and 10 Programado are the
    // text columns left unaligned.
    tabla_ = new QTableWidget(0, 13, this);
    tabla_->setObjectName(QStringLiteral("tblHistorial"));
    tabla_->setAccessibleName(QStringLiteral("Inspecciones del tramo"));
    tabla_->setHorizontalHeaderLabels(
        {QStringLiteral("Año"), QStringLiteral("Fecha"), QStringLiteral("IGr"),
         QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("P"),
         QStringLiteral("Condición"), QStringLiteral("Acción"), QStringLiteral("Presupuesto (UF)"),
         QStringLiteral("Programado"), QStringLiteral("Ejecutada"),
         QStringLiteral("Costo real (UF)")});
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla_->verticalHeader()->hide();
    columna->addWidget(tabla_, 1);

    // This first, empty chart is replaced by the one mostrar builds.
    vista_ = new QChartView(plan::vistas::nuevoGrafico(QStringLiteral("Índice P del tramo")), this);
    vista_->setObjectName(QStringLiteral("graficoHistorial"));
    vista_->setRenderHint(QPainter::Antialiasing);
    vista_->setMinimumSize(480, 260);
    columna->addWidget(vista_, 1);

    auto* botones = new QDialogButtonBox(this);
    botones->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    auto* exportar = botones->addButton(QStringLiteral("Exportar…"), QDialogButtonBox::ActionRole);
    exportar->setObjectName(QStringLiteral("cmdExportarHistorial"));
    exportar->setToolTip(QStringLiteral("Guardar el historial como libro .xlsx o texto .csv"));
    connect(exportar, &QPushButton::clicked, this, &DialogoHistorial::exportarElegido);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    columna->addWidget(botones);
    resize(980, 640);
}

// Returns false, after showing an error, when the read fails or the section has no inspections.
// The caller opens the dialog only on true.
bool DialogoHistorial::cargar(qint64 idTramo, const QSqlDatabase& bd) {
    const plan::Lectura<plan::red::Inspeccion> l = plan::red::leerHistorial(idTramo, bd);
    if (!l.ok() || l.filas.isEmpty()) {
        plataforma_.mensajes.error(platform::kTituloAplicacion,
                                   l.ok() ? QStringLiteral("El tramo no tiene inspecciones "
                                                           "guardadas.")
                                          : l.error);
        return false;
    }
    mostrar(l.filas);
    return true;
}

// The name comes from the last inspection of the list. simplified() collapses the spaces left by
// empty parts.
QString DialogoHistorial::nombreTramo() const {
    if (inspecciones_.isEmpty())
        return {};
    const plan::red::Inspeccion& u = inspecciones_.last(); // the spelling last used
    return QStringLiteral("%1 %2, de %3 a %4")
        .arg(u.calle, u.calzada, u.desde, u.hasta)
        .simplified();
}

void DialogoHistorial::mostrar(const QList<plan::red::Inspeccion>& inspecciones) {
    inspecciones_ = inspecciones;
    lblTramo_->setText(nombreTramo());
    tabla_->setRowCount(int(inspecciones_.size()));
    for (int f = 0; f < inspecciones_.size(); ++f) {
        const plan::red::Inspeccion& i = inspecciones_.at(f);
        const QStringList textos{i.ano > 0 ? QString::number(i.ano) : QString(),
                                 i.fecha.toString(QStringLiteral("dd-MM-yyyy")),
                                 numero(i.indiceGr),
                                 numero(i.c1),
                                 numero(i.c2),
                                 numero(i.c3),
                                 numero(i.p),
                                 i.p ? plan::red::nombreClase(plan::red::claseDeP(*i.p))
                                     : QString(),
                                 i.accion,
                                 numero(i.presupuesto, true),
                                 i.programado ? QStringLiteral("Sí") : QStringLiteral("No"),
                                 i.anoEjecucion ? QString::number(*i.anoEjecucion) : QString(),
                                 numero(i.costoReal, true)};
        for (int c = 0; c < textos.size(); ++c) {
            auto* item = new QTableWidgetItem(textos.at(c));
            // Every column except Condición, Acción and Programado is right-aligned as a number.
            if (c != 7 && c != 8 && c != 10)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tabla_->setItem(f, c, item);
        }
    }
    tabla_->resizeColumnsToContents();

    // P as a line through the inspections, and one coloured set of points per action, so the
    // legend names the action of each point; the tooltip tells a point whole.
    QChart* g = plan::vistas::nuevoGrafico(QStringLiteral("Índice P del tramo"));
    auto* linea = new QLineSeries;
    linea->setName(QStringLiteral("P"));
    QMap<QString, QScatterSeries*> porAccion;
    auto* ejecutadas = new QScatterSeries;
    ejecutadas->setName(QStringLiteral("Obra ejecutada"));
    ejecutadas->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    ejecutadas->setMarkerSize(16);
    ejecutadas->setColor(Qt::transparent);
    ejecutadas->setBorderColor(Qt::black);
    // Tooltips are keyed by the point's time in ms and P rounded to hundredths. The hovered point
    // is matched back this way, so two inspections at the same moment and P share one key, and the
    // later one's text is kept.
    QHash<QPair<qint64, qint64>, QString> rotulos;
    qreal minimo = 0, maximo = 0;
    for (const plan::red::Inspeccion& i : inspecciones_) {
        if (!i.p)
            continue;
        const QPointF punto(momento(i), *i.p);
        // A minimo of 0 means no point has been seen yet; dates after the epoch give positive
        // times.
        minimo = minimo == 0 ? punto.x() : std::min(minimo, punto.x());
        maximo = std::max(maximo, punto.x());
        linea->append(punto);
        const QString accion = i.accion.isEmpty() ? QStringLiteral("Sin resultado") : i.accion;
        // The map creates each action's series the first time that action appears. QMap iterates
        // by action name, so the legend order is alphabetical.
        QScatterSeries*& s = porAccion[accion];
        if (!s) {
            s = new QScatterSeries;
            s->setName(accion);
            s->setMarkerSize(11);
        }
        s->append(punto);
        if (i.anoEjecucion)
            ejecutadas->append(punto);
        rotulos.insert({qint64(punto.x()), qRound64(punto.y() * 100)}, rotuloPunto(i));
    }
    QList<QAbstractSeries*> series{linea};
    for (QScatterSeries* s : porAccion)
        series << s;
    // An empty "Obra ejecutada" series is never added to the chart, so the dialog deletes it
    // itself.
    if (ejecutadas->count() > 0)
        series << ejecutadas;
    else
        delete ejecutadas;
    for (QAbstractSeries* s : series) {
        g->addSeries(s);
        if (auto* xy = qobject_cast<QXYSeries*>(s))
            connect(xy, &QXYSeries::hovered, this, [rotulos](const QPointF& p, bool dentro) {
                if (dentro)
                    QToolTip::showText(QCursor::pos(),
                                       rotulos.value({qint64(p.x()), qRound64(p.y() * 100)}));
            });
    }
    auto* x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("MM-yyyy"));
    x->setTitleText(QStringLiteral("Fecha de inspección"));
    // Half a year of room on each side, so a single inspection still has an axis.
    constexpr qreal kMedioAno = 183.0 * 24 * 3600 * 1000;
    // When no inspection has a P, minimo stays 0 and the axis keeps its default range.
    if (minimo > 0)
        x->setRange(QDateTime::fromMSecsSinceEpoch(qint64(minimo - kMedioAno)),
                    QDateTime::fromMSecsSinceEpoch(qint64(maximo + kMedioAno)));
    plan::vistas::sinRecortar(x);
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("Índice P"));
    // A range of 0 to 5 with 6 ticks puts a label at each whole value of P.
    y->setRange(0, 5);
    y->setTickCount(6);
    y->setLabelFormat(QStringLiteral("%.1f"));
    g->addAxis(x, Qt::AlignBottom);
    g->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : series) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    // setChart releases the previous chart without deleting it, so it is deleted here after the
    // swap.
    QChart* viejo = vista_->chart();
    vista_->setChart(g);
    delete viejo;
}

// The CSV or workbook content is built from the rows last shown. The path is set only when writing
// returned no error.
plan::ResultadoExportacion
DialogoHistorial::exportar(const platform::SalidaPermitida& salida) const {
    plan::ResultadoExportacion r;
    r.error = plan::red::escribirCsvOLibro(
        salida, [this] { return plan::red::textoCsvInspecciones(inspecciones_); },
        [this](formatos::LibroXlsx& libro) {
            plan::red::llenarLibroInspecciones(
                libro, inspecciones_, QStringLiteral("HISTORIAL DEL TRAMO %1").arg(nombreTramo()));
        });
    if (r.error.isEmpty())
        r.ruta = salida.ruta();
    return r;
}

// Suggests "Historial <section name>.xlsx", passed through nombreArchivo, with .xlsx and .csv as
// the filters offered.
void DialogoHistorial::exportarElegido() {
    plan::exportarConDialogo(
        plataforma_, QStringLiteral("Exportar el historial del tramo"),
        plan::detalle::nombreArchivo(QStringLiteral("Historial %1").arg(nombreTramo())) +
            QStringLiteral(".xlsx"),
        {}, [this](const platform::SalidaPermitida& s) { return exportar(s); },
        QStringLiteral("Libros de Excel (*.xlsx);;Texto separado por punto y coma (*.csv)"));
}

// A project number of zero or less means no linked section, so the user is informed and no dialog
// opens. Otherwise the dialog runs modally on the application connection, and only if the history
// loaded.
void DialogoHistorial::abrir(platform::Plataforma plataforma, qint64 idTramo, QWidget* parent) {
    if (idTramo <= 0) {
        plataforma.mensajes.informar(platform::kTituloInformacion,
                                     QStringLiteral("El proyecto no está ligado a un tramo."));
        return;
    }
    DialogoHistorial d(plataforma, parent);
    if (d.cargar(idTramo, Module1::conexion()))
        d.exec();
}
