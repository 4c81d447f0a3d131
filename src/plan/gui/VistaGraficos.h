#pragma once

#include "platform/Plataforma.h"
#include "platform/Salidas.h"

#include <QString>

#include <functional>

class QAbstractAxis;
class QChart;
class QAbstractSeries;
class QChartView;
class QValueAxis;
class QWidget;

// What the plan window's charts share: their look and how one is saved as PNG or SVG.
namespace plan::vistas {

// A chart with the application's look: bold title, numbers as the user writes them (1.234,5),
// no animation, legend below.
QChart* nuevoGrafico(const QString& titulo);
// Every label in full: a chart narrower than its labels gives the plot less room, not the
// labels fewer letters.
void sinRecortar(QAbstractAxis* eje);
// A value axis from 0 to a little above `maximo`, on round numbers.
QValueAxis* eje(const QString& titulo, double maximo);

// Adds `x` below (or left, `horizontal`) and `y` beside, and attaches `serie` to both.
void unirEjes(QChart* grafico, QAbstractSeries* serie, QAbstractAxis* x, QAbstractAxis* y,
              bool horizontal = false);

// A cell of a chart view named `nombre` with its "PNG" and "SVG" buttons beside it (height is
// what a window of several charts lacks); `guardar(svg)` saves it.
QWidget* celdaConBotones(QWidget* padre, const QString& titulo, const QString& nombre,
                         QChartView** vista, const std::function<void(bool svg)>& guardar);

// Writes the view as SVG or PNG, aside and renamed; a Spanish reason on failure, else empty.
QString exportar(QChartView* vista, const QString& titulo, const platform::SalidaPermitida& salida,
                 bool svg);
// Saves the view in the documents folder as "<title> <commune> <date time>.png|svg" and tells
// the user where, or why not.
void guardarEnDocumentos(platform::Plataforma& plataforma, QChartView* vista, const QString& comuna,
                         bool svg);

} // namespace plan::vistas
