#pragma once

#include "plan/Exportacion.h"
#include "plan/RedAnual.h"
#include "platform/Plataforma.h"
#include "platform/Salidas.h"

#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QPushButton;
class QTreeWidget;

// "Estado de la red" of the plan window: the commune's network by pavement, condition class of
// P and action for the chosen year, and two charts over the years (condition classes stacked,
// programmed and backlog), each saved as PNG or SVG; the whole as a workbook.
class PestanaRed : public QWidget {
    Q_OBJECT

public:
    enum Grafico { Condicion, Pendiente, NumGraficos };

    explicit PestanaRed(platform::Plataforma plataforma, QWidget* parent = nullptr);

    // Shows `estado`; the year chosen stays when it is still there, else the latest one.
    void mostrar(plan::red::EstadoRed estado, const QString& comuna);

    QChart* grafico(Grafico g) const;
    static QString titulo(Grafico g);
    int anoElegido() const;
    QString exportar(Grafico g, const platform::SalidaPermitida& salida, bool svg) const;
    // The workbook of the year shown and the years side by side, where the guard allowed.
    plan::ResultadoExportacion exportarLibro(const platform::SalidaPermitida& salida) const;

private:
    void mostrarAno();
    void exportarLibroElegido();

    platform::Plataforma plataforma_;
    QComboBox* cbxAno_ = nullptr;
    QTreeWidget* tabla_ = nullptr;
    QPushButton* obExportar_ = nullptr;
    QList<QChartView*> vistas_;
    plan::red::EstadoRed estado_;
    QString comuna_;
};
