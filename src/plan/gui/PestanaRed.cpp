/*
 * Builds the network-state tab: a year selector, a table of the chosen year's figures and two
 * charts that span every year, plus an Excel export of the state. mostrar stores the EstadoRed,
 * rebuilds both charts, refills the selector keeping the previous year when it is still present,
 * and then calls mostrarAno. A change of year also runs mostrarAno, which rebuilds the table from
 * estado_.ano(anoElegido()). The charts never depend on the chosen year; the workbook uses the
 * stored state, the commune and the chosen year.
 */
#include "plan/gui/PestanaRed.h"

#include "fields/TextoNumero.h"
#include "formats/LibroXlsx.h"
#include "plan/Exportacion.h"
#include "plan/gui/VistaGraficos.h"
#include "platform/Reloj.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

using plan::vistas::eje;
using plan::vistas::nuevoGrafico;
using plan::vistas::sinRecortar;

// One colour per condition class, from red (very poor) to green (very good).
const std::array<QColor, plan::red::kClases> kColores{QColor(192, 0, 0), QColor(237, 125, 49),
                                                      QColor(255, 192, 0), QColor(146, 208, 80),
                                                      QColor(0, 128, 0)};

// One category per year in the order of e.anos; the bar sets below append values in that same
// order so each bar lands on its year.
QBarCategoryAxis* ejeAnos(const plan::red::EstadoRed& e) {
    auto* cat = new QBarCategoryAxis;
    for (const plan::red::EstadoAno& a : e.anos)
        cat->append(QString::number(a.ano));
    sinRecortar(cat);
    return cat;
}

// Stacked bars per year, one set per condition class, in kilometres, with a gray "Sin P" set added
// only when some year has sections without P.
QChart* condicion(const plan::red::EstadoRed& e) {
    QChart* g = nuevoGrafico(PestanaRed::titulo(PestanaRed::Condicion));
    auto* serie = new QStackedBarSeries;
    double maximo = 0;
    for (int c = 0; c < plan::red::kClases; ++c) {
        // The class alone: a legend cuts longer names; the table beside gives the ranges.
        auto* set = new QBarSet(plan::red::nombreClase(c));
        set->setColor(kColores[std::size_t(c)]);
        for (const plan::red::EstadoAno& a : e.anos)
            *set << a.porClase[std::size_t(c)].largo / 1000;
        serie->append(set);
    }
    bool hayFaltantes = false;
    for (const plan::red::EstadoAno& a : e.anos) {
        // The axis top comes from the largest yearly total length.
        maximo = std::max(maximo, a.total.largo / 1000);
        hayFaltantes = hayFaltantes || a.sinP.tramos > 0;
    }
    if (hayFaltantes) {
        auto* set = new QBarSet(QStringLiteral("Sin P"));
        set->setColor(Qt::gray);
        for (const plan::red::EstadoAno& a : e.anos)
            *set << a.sinP.largo / 1000;
        serie->append(set);
    }
    g->addSeries(serie);
    QBarCategoryAxis* cat = ejeAnos(e);
    cat->setTitleText(QStringLiteral("Año de postulación"));
    QValueAxis* valores = eje(QStringLiteral("Largo (km)"), maximo);
    valores->setLabelFormat(QStringLiteral("%.1f"));
    plan::vistas::unirEjes(g, serie, cat, valores);
    return g;
}

// Side-by-side bars of programmed and pending UF for each year; the axis top is the largest value
// of either set.
QChart* pendiente(const plan::red::EstadoRed& e) {
    QChart* g = nuevoGrafico(PestanaRed::titulo(PestanaRed::Pendiente));
    auto* serie = new QBarSeries;
    auto* programado = new QBarSet(QStringLiteral("Programado"));
    auto* pendiente = new QBarSet(QStringLiteral("Pendiente sin programar"));
    programado->setColor(QColor(0, 112, 192));
    pendiente->setColor(QColor(192, 0, 0));
    double maximo = 0;
    for (const plan::red::EstadoAno& a : e.anos) {
        *programado << a.programadoUF;
        *pendiente << a.pendienteUF;
        maximo = std::max({maximo, a.programadoUF, a.pendienteUF});
    }
    serie->append(programado);
    serie->append(pendiente);
    g->addSeries(serie);
    QBarCategoryAxis* cat = ejeAnos(e);
    cat->setTitleText(QStringLiteral("Año de postulación"));
    QValueAxis* valores = eje(QStringLiteral("UF"), maximo);
    plan::vistas::unirEjes(g, serie, cat, valores);
    return g;
}

// Turns a fraction into a percentage: 0.237 gives 23.7 in the one-decimal format, followed by "
// %".
QString porcentaje(double participacion) {
    return fields::textoUnDecimal(participacion * 100) + QStringLiteral(" %");
}

} // namespace

QString PestanaRed::titulo(Grafico g) {
    switch (g) {
    case Condicion:
        return QStringLiteral("Condición de la red por año");
    case Pendiente:
        return QStringLiteral("Programado y pendiente por año");
    // NumGraficos and any other value get an empty title.
    default:
        return {};
    }
}

PestanaRed::PestanaRed(platform::Plataforma plataforma, QWidget* parent)
    : QWidget(parent), plataforma_(plataforma) {
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    auto* arriba = new QHBoxLayout;
    cbxAno_ = new QComboBox(this);
    cbxAno_->setObjectName(QStringLiteral("cbxAnoRed"));
    cbxAno_->setAccessibleName(QStringLiteral("Año del estado de la red"));
    auto* rotulo = new QLabel(QStringLiteral("Año:"), this);
    rotulo->setBuddy(cbxAno_);
    arriba->addWidget(rotulo);
    arriba->addWidget(cbxAno_);
    arriba->addWidget(new QLabel(
        QStringLiteral("Cada tramo con su última inspección hasta el año elegido."), this));
    arriba->addStretch();
    obExportar_ = new QPushButton(QStringLiteral("Exportar a Excel"), this);
    obExportar_->setObjectName(QStringLiteral("obExportarRed"));
    obExportar_->setToolTip(
        QStringLiteral("Libro con el estado de la red del año elegido y los años lado a lado"));
    arriba->addWidget(obExportar_);
    columna->addLayout(arriba);

    auto* cuerpo = new QHBoxLayout;
    tabla_ = new QTreeWidget(this);
    tabla_->setObjectName(QStringLiteral("trvEstadoRed"));
    tabla_->setAccessibleName(QStringLiteral("Estado de la red del año elegido"));
    tabla_->setHeaderLabels({QStringLiteral("Parte de la red"), QStringLiteral("Tramos"),
                             QStringLiteral("Largo (m)"), QStringLiteral("Área (m²)"),
                             QStringLiteral("% del largo"), QStringLiteral("UF")});
    tabla_->setRootIsDecorated(false);
    tabla_->setUniformRowHeights(true);
    // UF beside the other figures, not pushed to the far edge.
    tabla_->header()->setStretchLastSection(false);
    cuerpo->addWidget(tabla_, 1);

    auto* graficos = new QVBoxLayout;
    // Charts are stacked vertically with equal stretch, and each cell's button saves its own chart
    // into documents.
    for (int i = 0; i < NumGraficos; ++i) {
        QChartView* vista = nullptr;
        graficos->addWidget(
            plan::vistas::celdaConBotones(
                this, titulo(Grafico(i)), QStringLiteral("graficoRed%1").arg(i), &vista,
                [this, i](bool svg) {
                    plan::vistas::guardarEnDocumentos(plataforma_, vistas_.at(i), comuna_, svg);
                }),
            1);
        vistas_ << vista;
    }
    cuerpo->addLayout(graficos, 1);
    columna->addLayout(cuerpo, 1);

    // Both connections are made after the widgets exist; while mostrar refills the selector this
    // one is blocked.
    connect(cbxAno_, &QComboBox::currentIndexChanged, this, &PestanaRed::mostrarAno);
    connect(obExportar_, &QPushButton::clicked, this, &PestanaRed::exportarLibroElegido);
}

QChart* PestanaRed::grafico(Grafico g) const {
    return vistas_.at(g)->chart();
}

// The year is the item's data; with an empty selector the invalid data reads as 0.
int PestanaRed::anoElegido() const {
    return cbxAno_->currentData().toInt();
}

void PestanaRed::mostrar(plan::red::EstadoRed estado, const QString& comuna) {
    // The year is read before the state is replaced so the same year can be chosen again
    // afterwards.
    const int antes = anoElegido();
    estado_ = std::move(estado);
    comuna_ = comuna;
    const QList<QChart*> nuevos{condicion(estado_), pendiente(estado_)};
    for (int i = 0; i < NumGraficos; ++i) {
        QChart* viejo = vistas_.at(i)->chart();
        vistas_.at(i)->setChart(nuevos.at(i));
        delete viejo;
    }
    {
        // Without the blocker, clear and addItem would emit currentIndexChanged and run mostrarAno
        // on a half-filled selector; it runs once below instead.
        const QSignalBlocker bloqueo(cbxAno_);
        cbxAno_->clear();
        for (const plan::red::EstadoAno& a : estado_.anos)
            cbxAno_->addItem(QString::number(a.ano), a.ano);
        const int i = cbxAno_->findData(antes);
        // When the previous year is absent, as on the first call with year 0, the last year in the
        // list is chosen; an empty list leaves index -1.
        cbxAno_->setCurrentIndex(i >= 0 ? i : cbxAno_->count() - 1);
    }
    obExportar_->setEnabled(!estado_.anos.isEmpty());
    mostrarAno();
}

void PestanaRed::mostrarAno() {
    tabla_->clear();
    // Null when no year is chosen or the state has no entry for it; the table then shows a single
    // message row.
    const plan::red::EstadoAno* a = estado_.ano(anoElegido());
    if (!a) {
        new QTreeWidgetItem(tabla_, {QStringLiteral("La comuna no tiene inspecciones guardadas.")});
        return;
    }
    // A bold heading row whose text spans every column.
    const auto grupo = [&](const QString& nombre) {
        auto* item = new QTreeWidgetItem(tabla_, {nombre});
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
        item->setFirstColumnSpanned(true);
    };
    // A figures row: the name indented by two spaces, numbers right-aligned in columns 1 to 5, and
    // the UF cell left empty.
    const auto parte = [&](const plan::red::Parte& p, const QString& nombre) {
        auto* item = new QTreeWidgetItem(tabla_, {QStringLiteral("  ") + nombre,
                                                  fields::textoAgrupado(p.tramos),
                                                  fields::textoAgrupado(p.largo),
                                                  fields::textoAgrupado(p.area),
                                                  porcentaje(p.participacion),
                                                  {}});
        for (int c = 1; c < 6; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    };
    // An amounts row: only the count and the UF, with the length, area and share cells empty.
    const auto monto = [&](const QString& nombre, int n, double uf) {
        auto* item = new QTreeWidgetItem(tabla_, {QStringLiteral("  ") + nombre,
                                                  fields::textoAgrupado(n),
                                                  {},
                                                  {},
                                                  {},
                                                  fields::textoAgrupado(uf)});
        for (int c = 1; c < 6; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    };
    grupo(QStringLiteral("Pavimento"));
    for (const plan::red::Parte& p : a->porPavimento)
        parte(p, p.nombre);
    // The total row follows the pavement rows, closing that group.
    parte(a->total, a->total.nombre);
    grupo(QStringLiteral("Condición (índice P)"));
    for (int c = 0; c < plan::red::kClases; ++c)
        parte(a->porClase[std::size_t(c)],
              QStringLiteral("%1 (%2)").arg(plan::red::nombreClase(c), plan::red::rangoClase(c)));
    // The row for sections without P appears only when such sections exist.
    if (a->sinP.tramos > 0)
        parte(a->sinP, a->sinP.nombre);
    grupo(QStringLiteral("Acción"));
    for (const plan::red::Parte& p : a->porAccion)
        parte(p, p.nombre);
    grupo(QStringLiteral("Proyectos del año"));
    monto(QStringLiteral("Programados"), a->programados, a->programadoUF);
    monto(QStringLiteral("Pendientes, sin programar"), a->pendientes, a->pendienteUF);
    monto(QStringLiteral("Obras ejecutadas (costo real)"), a->ejecutadas, a->costoRealUF);
    for (int c = 0; c < tabla_->columnCount(); ++c)
        tabla_->resizeColumnToContents(c);
}

QString PestanaRed::exportar(Grafico g, const platform::SalidaPermitida& salida, bool svg) const {
    return plan::vistas::exportar(vistas_.at(g), titulo(g), salida, svg);
}

// The workbook is filled from the stored state, the commune, the chosen year and today's date from
// the platform clock. ruta is set only when saving succeeds; otherwise guardarComo fills error.
plan::ResultadoExportacion
PestanaRed::exportarLibro(const platform::SalidaPermitida& salida) const {
    plan::ResultadoExportacion r;
    formatos::LibroXlsx libro;
    plan::red::llenarLibroRed(libro, estado_, comuna_, anoElegido(), plataforma_.reloj.hoy());
    if (libro.guardarComo(salida, &r.error))
        r.ruta = salida.ruta();
    return r;
}

// The suggested file name joins the commune and the chosen year, passed through nombreArchivo,
// with .xlsx appended; the dialog calls exportarLibro with the output it allowed.
void PestanaRed::exportarLibroElegido() {
    plan::exportarConDialogo(
        plataforma_, QStringLiteral("Exportar el estado de la red"),
        plan::detalle::nombreArchivo(
            QStringLiteral("Estado de la red %1 %2").arg(comuna_).arg(anoElegido())) +
            QStringLiteral(".xlsx"),
        {}, [this](const platform::SalidaPermitida& s) { return exportarLibro(s); });
}
