#pragma once

#include "plan/DatosGraficos.h"
#include "platform/Salidas.h"

#include <QWidget>

class QChart;
class QChartView;
class QComboBox;

// "Gráficos" of the plan window: the efficiency curve, the projects by action and by policy,
// and the distribution of P, of every project of the commune or of the programme; each can be
// saved as PNG or SVG.
class PestanaGraficos : public QWidget {
    Q_OBJECT

public:
    enum Grafico { Curva, PorAccion, PorPolitica, DistribucionP, NumGraficos };

    explicit PestanaGraficos(platform::Plataforma plataforma, QWidget* parent = nullptr);

    // Rebuilds the four charts; `comuna` names the exported files.
    void mostrar(const plan::graficos::Datos& datos, const QString& comuna);

    QChart* grafico(Grafico g) const;
    static QString titulo(Grafico g);
    // The projects the user chose to see: all of them or the programme.
    plan::graficos::Conjunto conjunto() const;

signals:
    // The user chose the other set of projects; the charts are to be made again.
    void conjuntoCambiado();

public:
    // Writes one chart as SVG or PNG, aside and renamed; a Spanish reason on failure, else empty.
    QString exportar(Grafico g, const platform::SalidaPermitida& salida, bool svg) const;

private:
    void exportarElegido(Grafico g, bool svg);

    platform::Plataforma plataforma_;
    QComboBox* cbxConjunto_ = nullptr;
    QList<QChartView*> vistas_;
    QString comuna_;
};
