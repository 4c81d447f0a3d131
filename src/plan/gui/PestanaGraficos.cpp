/*
 * Builds the charts tab: a selector between all of the commune's projects and the programme, over
 * a two-by-two grid of chart cells, each with save buttons. The tab computes nothing: mostrar
 * receives plan::graficos::Datos, builds four new charts with curva, grupos and distribucionP,
 * swaps each into its view and deletes the one it replaced. Changing the selector only emits
 * conjuntoCambiado; reading the data for conjunto() and calling mostrar again is left to whoever
 * receives it. Charts are saved through plan::vistas, into documents from a cell button or to a
 * given output through exportar.
 */
#include "plan/gui/PestanaGraficos.h"

#include "plan/gui/VistaGraficos.h"

#include "fields/TextoNumero.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

using plan::vistas::eje;
using plan::vistas::nuevoGrafico;
using plan::vistas::sinRecortar;

// Efficiency curve: cumulative cost against net benefit from d.curva, an optional budget line and
// an optional optimum point.
QChart* curva(const plan::graficos::Datos& d) {
    QChart* g = nuevoGrafico(PestanaGraficos::titulo(PestanaGraficos::Curva));
    auto* linea = new QLineSeries;
    linea->setName(QStringLiteral("Por B/C"));
    linea->replace(d.curva);
    g->addSeries(linea);
    // The curve's last point sets both axis maxima; an empty curve starts both at zero.
    double maxX = d.curva.isEmpty() ? 0 : d.curva.last().x();
    const double maxY = d.curva.isEmpty() ? 0 : d.curva.last().y();
    QList<QAbstractSeries*> series{linea};
    if (d.presupuesto > 0) {
        // The budget can stretch the cost axis: a curve ending at (8000, 1200) with a budget of
        // 10000 gives an axis to 10000 and a red dashed line from (10000, 0) to (10000, 1260).
        maxX = std::max(maxX, d.presupuesto);
        auto* tope = new QLineSeries;
        tope->setName(QStringLiteral("Presupuesto"));
        tope->append(d.presupuesto, 0);
        // When the curve has no positive height the budget line is drawn to height 1 so it is
        // still visible.
        tope->append(d.presupuesto, maxY > 0 ? maxY * 1.05 : 1);
        QPen lapiz(Qt::red);
        lapiz.setStyle(Qt::DashLine);
        lapiz.setWidth(2);
        tope->setPen(lapiz);
        g->addSeries(tope);
        series << tope;
    }
    if (d.optimo) {
        auto* punto = new QScatterSeries;
        // The point is called "Óptimo" only when the optimum was proven, otherwise "Mejor
        // hallado".
        punto->setName(d.optimoProbado ? QStringLiteral("Óptimo")
                                       : QStringLiteral("Mejor hallado"));
        punto->append(*d.optimo);
        punto->setMarkerSize(12);
        punto->setColor(QColor(0, 128, 0));
        g->addSeries(punto);
        series << punto;
    }
    QValueAxis* x = eje(QStringLiteral("Costo acumulado (UF)"), maxX);
    QValueAxis* y = eje(QStringLiteral("Beneficio neto (UF)"), maxY);
    g->addAxis(x, Qt::AlignBottom);
    g->addAxis(y, Qt::AlignLeft);
    // The list holds every series added above, so all of them share the same two axes.
    for (QAbstractSeries* s : series) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    return g;
}

// Horizontal bars of UF per group, one category per group labelled with its name and project
// count, such as a name followed by "(12)".
QChart* grupos(PestanaGraficos::Grafico cual, const QList<plan::graficos::Grupo>& gs) {
    QChart* g = nuevoGrafico(PestanaGraficos::titulo(cual));
    auto* serie = new QHorizontalBarSeries;
    auto* uf = new QBarSet(QStringLiteral("UF"));
    QStringList categorias;
    double maximo = 0;
    for (const plan::graficos::Grupo& x : gs) {
        categorias << QStringLiteral("%1 (%2)").arg(x.nombre).arg(x.cantidad);
        *uf << x.uf;
        maximo = std::max(maximo, x.uf);
    }
    serie->append(uf);
    g->addSeries(serie);
    auto* cat = new QBarCategoryAxis;
    cat->append(categorias);
    sinRecortar(cat);
    // Count in the category, amount in the bar: one axis serves both.
    QValueAxis* valores = eje(QStringLiteral("UF (N° de proyectos entre paréntesis)"), maximo);
    g->legend()->hide();
    plan::vistas::unirEjes(g, serie, cat, valores, true);
    return g;
}

// Histogram of sections over kClasesP classes of P, each 0.5 wide and labelled by its lower bound:
// class 3 is labelled 1.5 in the one-decimal format.
QChart* distribucionP(const plan::graficos::Datos& d) {
    QChart* g = nuevoGrafico(PestanaGraficos::titulo(PestanaGraficos::DistribucionP));
    auto* serie = new QBarSeries;
    // Sections without P stay out of the bars; their count goes into the set's name.
    auto* tramos = new QBarSet(d.sinP > 0 ? QStringLiteral("Tramos (%1 sin P)").arg(d.sinP)
                                          : QStringLiteral("Tramos"));
    QStringList categorias;
    int maximo = 0;
    for (int i = 0; i < plan::graficos::kClasesP; ++i) {
        categorias << fields::textoUnDecimal(i * 0.5);
        *tramos << d.clasesP[std::size_t(i)];
        maximo = std::max(maximo, d.clasesP[std::size_t(i)]);
    }
    serie->append(tramos);
    g->addSeries(serie);
    auto* cat = new QBarCategoryAxis;
    cat->append(categorias);
    sinRecortar(cat);
    cat->setTitleText(QStringLiteral("Índice P, clases de 0,5 por su límite inferior"));
    // Labels and title shrink to 85 % of the axis font so the many class labels fit.
    QFont chica = cat->labelsFont();
    chica.setPointSizeF(chica.pointSizeF() * 0.85);
    cat->setLabelsFont(chica);
    cat->setTitleFont(chica);
    // The legend is shown only when sections without P exist, since only then does the set's name
    // carry information.
    if (d.sinP == 0)
        g->legend()->hide();
    QValueAxis* valores = eje(QStringLiteral("N° de tramos"), maximo);
    plan::vistas::unirEjes(g, serie, cat, valores);
    return g;
}

} // namespace

QString PestanaGraficos::titulo(Grafico g) {
    switch (g) {
    case Curva:
        return QStringLiteral("Curva de eficiencia");
    case PorAccion:
        return QStringLiteral("Proyectos por acción");
    case PorPolitica:
        return QStringLiteral("Proyectos por política");
    case DistribucionP:
        return QStringLiteral("Distribución del índice P");
    // NumGraficos and any other value get an empty title.
    default:
        return {};
    }
}

PestanaGraficos::PestanaGraficos(platform::Plataforma plataforma, QWidget* parent)
    : QWidget(parent), plataforma_(plataforma) {
    auto* columnaPrincipal = new QVBoxLayout(this);
    columnaPrincipal->setContentsMargins(0, 0, 0, 0);
    auto* arriba = new QHBoxLayout;
    cbxConjunto_ = new QComboBox(this);
    cbxConjunto_->setObjectName(QStringLiteral("cbxConjuntoGraficos"));
    cbxConjunto_->addItem(QStringLiteral("Todos los proyectos de la comuna"));
    cbxConjunto_->addItem(QStringLiteral("Programa: los proyectos marcados"));
    cbxConjunto_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* rotulo = new QLabel(QStringLiteral("Mostrar:"), this);
    rotulo->setBuddy(cbxConjunto_);
    cbxConjunto_->setAccessibleName(QStringLiteral("Proyectos que muestran los gráficos"));
    arriba->addWidget(rotulo);
    arriba->addWidget(cbxConjunto_);
    arriba->addStretch();
    columnaPrincipal->addLayout(arriba);
    connect(cbxConjunto_, &QComboBox::currentIndexChanged, this,
            &PestanaGraficos::conjuntoCambiado);
    auto* rejilla = new QGridLayout;
    rejilla->setContentsMargins(0, 0, 0, 0);
    columnaPrincipal->addLayout(rejilla, 1);
    // Chart i goes to row i / 2, column i % 2, so charts 0 and 1 sit on top; each cell's lambda
    // captures its own i. vistas_ is filled in enum order, which grafico and exportar rely on when
    // indexing by Grafico.
    for (int i = 0; i < NumGraficos; ++i) {
        QChartView* vista = nullptr;
        QWidget* celda = plan::vistas::celdaConBotones(
            this, titulo(Grafico(i)), QStringLiteral("grafico%1").arg(i), &vista,
            [this, i](bool svg) { exportarElegido(Grafico(i), svg); });
        rejilla->addWidget(celda, i / 2, i % 2);
        vistas_ << vista;
    }
}

QChart* PestanaGraficos::grafico(Grafico g) const {
    return vistas_.at(g)->chart();
}

plan::graficos::Conjunto PestanaGraficos::conjunto() const {
    // Item 1 is the programme; any other index, including -1 with no item chosen, means every
    // project.
    return cbxConjunto_->currentIndex() == 1 ? plan::graficos::Conjunto::Programa
                                             : plan::graficos::Conjunto::Todos;
}

void PestanaGraficos::mostrar(const plan::graficos::Datos& datos, const QString& comuna) {
    comuna_ = comuna;
    // The order here must match the Grafico enum, since nuevos.at(i) goes to view i.
    const QList<QChart*> nuevos{curva(datos), grupos(PorAccion, datos.porAccion),
                                grupos(PorPolitica, datos.porPolitica), distribucionP(datos)};
    for (int i = 0; i < NumGraficos; ++i) {
        // A chart of the programme says so, on screen and in the files saved from it.
        if (conjunto() == plan::graficos::Conjunto::Programa)
            nuevos.at(i)->setTitle(titulo(Grafico(i)) + QStringLiteral(" (programa)"));
        QChart* viejo = vistas_.at(i)->chart();
        vistas_.at(i)->setChart(nuevos.at(i));
        // setChart gives up the previous chart without deleting it, so it is deleted here;
        // deleting a null chart does nothing.
        delete viejo;
    }
}

QString PestanaGraficos::exportar(Grafico g, const platform::SalidaPermitida& salida,
                                  bool svg) const {
    return plan::vistas::exportar(vistas_.at(g), titulo(g), salida, svg);
}

void PestanaGraficos::exportarElegido(Grafico g, bool svg) {
    // Uses the commune given to the last mostrar to name the file.
    plan::vistas::guardarEnDocumentos(plataforma_, vistas_.at(g), comuna_, svg);
}
