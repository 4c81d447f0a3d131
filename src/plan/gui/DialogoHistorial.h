#pragma once

#include "plan/Exportacion.h"
#include "plan/RedAnual.h"
#include "platform/Plataforma.h"

#include <QDialog>

class QChartView;
class QLabel;
class QTableWidget;

// "Historial del tramo": every inspection of one section by date with its indices, action,
// budget, programme tick and executed work, a chart of P over the years with the action of
// each point, and its export as .xlsx or .csv.
class DialogoHistorial : public QDialog {
    Q_OBJECT

public:
    DialogoHistorial(platform::Plataforma plataforma, QWidget* parent = nullptr);

    // Reads the section's inspections; false (and the reason shown) when they cannot be read
    // or there is none.
    bool cargar(qint64 idTramo, const QSqlDatabase& bd);
    void mostrar(const QList<plan::red::Inspeccion>& inspecciones);

    QChartView* vistaGrafico() const { return vista_; }
    QTableWidget* tabla() const { return tabla_; }
    // The history where the guard allowed: a workbook for .xlsx, else CSV.
    plan::ResultadoExportacion exportar(const platform::SalidaPermitida& salida) const;

    // Opens the dialog of the section `idTramo` over `parent`, modal; nothing when it cannot be
    // read (the user is told).
    static void abrir(platform::Plataforma plataforma, qint64 idTramo, QWidget* parent);

private:
    void exportarElegido();
    QString nombreTramo() const;

    platform::Plataforma plataforma_;
    QLabel* lblTramo_ = nullptr;
    QTableWidget* tabla_ = nullptr;
    QChartView* vista_ = nullptr;
    QList<plan::red::Inspeccion> inspecciones_;
};
