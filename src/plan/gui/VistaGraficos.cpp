/*
 * Shared chart helpers for the plan window's tabs. `nuevoGrafico` builds a chart with Chilean
 * Spanish number formatting, `eje` builds a value axis, and `unirEjes` attaches a series to two
 * axes. `celdaConBotones` puts a chart view beside PNG and SVG buttons that call back with the
 * format chosen. `exportar` writes a view through `platform::escribirPorRuta`.
 * `guardarEnDocumentos` chains the documents-folder name, the output permission and `exportar`,
 * reporting a single error or the saved path.
 */
#include "plan/gui/VistaGraficos.h"

#include "plan/Exportacion.h"
#include "platform/Archivos.h"
#include "platform/Rutas.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>

namespace plan::vistas {

void sinRecortar(QAbstractAxis* eje) {
    // Long axis labels are shown whole instead of being cut with an ellipsis.
    eje->setTruncateLabels(false);
}

QChart* nuevoGrafico(const QString& titulo) {
    auto* g = new QChart;
    g->setTitle(titulo);
    QFont f = g->titleFont();
    f.setBold(true);
    g->setTitleFont(f);
    // Axis labels as the user writes numbers: 1.234,5.
    g->setLocalizeNumbers(true);
    g->setLocale(QLocale(QLocale::Spanish, QLocale::Chile));
    g->setAnimationOptions(QChart::NoAnimation);
    g->legend()->setAlignment(Qt::AlignBottom);
    g->setMargins(QMargins(2, 2, 2, 2));
    g->setBackgroundRoundness(0);
    return g;
}

QValueAxis* eje(const QString& titulo, double maximo) {
    auto* e = new QValueAxis;
    e->setTitleText(titulo);
    QFont f = e->titleFont();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    e->setTitleFont(f);
    // Labels are drawn without decimals.
    e->setLabelFormat(QStringLiteral("%.0f"));
    // Adds 5% headroom before rounding to nice ticks, e.g. a maximum of 200 asks for 0–210. A
    // maximum of zero or less uses 0–1, so the axis never has an empty range.
    e->setRange(0, maximo > 0 ? maximo * 1.05 : 1);
    e->applyNiceNumbers();
    sinRecortar(e);
    return e;
}

void unirEjes(QChart* grafico, QAbstractSeries* serie, QAbstractAxis* x, QAbstractAxis* y,
              bool horizontal) {
    // With `horizontal` the sides swap: `x` goes on the left and `y` along the bottom.
    grafico->addAxis(x, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    grafico->addAxis(y, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    serie->attachAxis(x);
    serie->attachAxis(y);
}

QWidget* celdaConBotones(QWidget* padre, const QString& titulo, const QString& nombre,
                         QChartView** vista, const std::function<void(bool svg)>& guardar) {
    auto* celda = new QWidget(padre);
    auto* fila = new QHBoxLayout(celda);
    fila->setContentsMargins(0, 0, 0, 0);
    *vista = new QChartView(nuevoGrafico(titulo), celda);
    (*vista)->setRenderHint(QPainter::Antialiasing);
    (*vista)->setObjectName(nombre);
    (*vista)->setMinimumSize(320, 220);
    fila->addWidget(*vista, 1);
    auto* botones = new QVBoxLayout;
    // PNG first, then SVG, stacked above a stretch.
    for (const bool svg : {false, true}) {
        auto* b = new QPushButton(svg ? QStringLiteral("SVG") : QStringLiteral("PNG"), celda);
        b->setToolTip(QStringLiteral("Guardar «%1» como %2 en la carpeta de documentos")
                          .arg(titulo, b->text()));
        b->setAccessibleName(QStringLiteral("Guardar %1 como %2").arg(titulo, b->text()));
        // The connection lives as long as `celda`, and the lambda keeps its own copy of `guardar`.
        QObject::connect(b, &QPushButton::clicked, celda, [guardar, svg] { guardar(svg); });
        botones->addWidget(b);
    }
    botones->addStretch();
    fila->addLayout(botones);
    return celda;
}

namespace {

bool dibujar(QChartView* vista, const QString& titulo, QIODevice& archivo, bool svg) {
    // PNG grabs the view's pixels at its current size. SVG renders the view as vector output sized
    // to the widget.
    if (!svg)
        return vista->grab().save(&archivo, "PNG");
    QSvgGenerator generador;
    generador.setOutputDevice(&archivo);
    generador.setSize(vista->size());
    generador.setViewBox(vista->rect());
    generador.setTitle(titulo);
    QPainter pintor(&generador);
    vista->render(&pintor);
    // `end()` reports whether painting into the SVG generator finished.
    return pintor.end();
}

} // namespace

QString exportar(QChartView* vista, const QString& titulo, const platform::SalidaPermitida& salida,
                 bool svg) {
    QString error;
    // The callback writes to the temporary path it receives. A failure message names the final
    // path, with the reason taken from the file.
    platform::escribirPorRuta(
        salida,
        [&](const QString& temporal, QString* e) {
            QFile archivo(temporal);
            // Short-circuits: a failed open skips drawing and goes straight to the error.
            if (archivo.open(QIODevice::WriteOnly) && dibujar(vista, titulo, archivo, svg) &&
                archivo.flush())
                return true;
            *e =
                QStringLiteral("No se pudo escribir «%1»: %2")
                    .arg(QDir::toNativeSeparators(salida.ruta()), platform::motivoArchivo(archivo));
            return false;
        },
        &error);
    return error;
}

void guardarEnDocumentos(platform::Plataforma& plataforma, QChartView* vista, const QString& comuna,
                         bool svg) {
    QString error;
    const QString titulo = vista->chart()->title();
    // The file name joins the chart title, the commune and the current time, with the chosen
    // extension. Failure leaves `error` non-empty.
    const QString ruta = plan::detalle::rutaSalida(
        platform::carpetaDocumentos(), titulo + u' ' + comuna, plataforma.reloj.ahora(), &error,
        svg ? QStringLiteral(".svg") : QStringLiteral(".png"));
    if (error.isEmpty()) {
        if (const std::optional<platform::SalidaPermitida> salida =
                platform::permitirSalida(ruta, {}, &error, platform::Nombrada::PorPrograma))
            error = exportar(vista, titulo, *salida, svg);
    }
    // Any of the three steps may have set `error`, and the first failure is the one shown.
    if (!error.isEmpty()) {
        plataforma.mensajes.error(platform::kTituloAplicacion, error);
        return;
    }
    plataforma.mensajes.informar(
        platform::kTituloInformacion,
        QStringLiteral("El gráfico quedó guardado en:\n%1").arg(QDir::toNativeSeparators(ruta)));
}

} // namespace plan::vistas
