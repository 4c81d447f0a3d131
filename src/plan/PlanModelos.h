#pragma once

#include "plan/PlanInversion.h"
#include "plan/Seleccion.h"
#include "survey/Reevaluacion.h"

#include <QAbstractTableModel>
#include <QHash>

// Table models of the two plan lists. Plain Qt Core, so a list of ten thousand projects is
// filled in one reset instead of one item at a time.
namespace plan {

// The project list: the commune's projects with their number, pavement, action, budget, B/C,
// survey date and executed work, sorted by any column (numbers and dates as such) and filtered by
// street. Row numbers are those of the view; sorting and filtering keep the views' current project.
class ModeloFicha final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Columna {
        Numero,
        Calle,
        Calzada,
        Desde,
        Hasta,
        Pavimento,
        Accion,
        Presupuesto,
        BC,
        Fecha,
        Calculo,
        Ejecucion,
        NumColumnas
    };

    using QAbstractTableModel::QAbstractTableModel;

    // New rows; the sort and the filter stay. `vigencias`: the projects whose result is not up
    // to date, by number; the "Cálculo" column says so ("calculado con costos anteriores").
    void cargar(QList<FilaFicha> filas, QHash<qint64, survey::Vigencia> vigencias = {});
    void limpiar() { cargar({}); }
    // The project of a shown row.
    const FilaFicha& fila(int i) const { return filas_.at(vista_.at(std::size_t(i))); }
    // The shown row of project `idProyecto`; -1 when it is not shown.
    int filaDe(qint64 idProyecto) const;
    // Shows only the projects whose street contains `calle`, without regard to case or accents.
    void filtrar(const QString& calle);
    int proyectosCargados() const { return int(filas_.size()); }
    // The longest text of a column over every loaded project, to size it.
    QString textoMasLargo(int columna) const;

    void sort(int columna, Qt::SortOrder orden = Qt::AscendingOrder) override;
    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion,
                        int rol = Qt::DisplayRole) const override;

private:
    QString texto(const FilaFicha& f, int columna) const;
    // The shown rows again (filter, then sort), the views' indexes following their projects.
    void mostrar();
    void elegirFilas();

    QList<FilaFicha> filas_;
    QHash<qint64, survey::Vigencia> vigencias_;
    QStringList callesSinAcentos_; // per loaded project, for the search
    std::vector<int> vista_;       // shown projects, in the order shown
    QString filtro_;
    int columnaOrden_ = Numero;
    Qt::SortOrder orden_ = Qt::AscendingOrder;
};

// `texto` in upper case without accents, for searches ("Irarrázaval" finds "IRARRAZAVAL").
QString sinAcentos(const QString& texto);

// The programme list: every project of the commune, shown filtered and sorted, with a running
// cost in the order shown and a cut-line row where that cost passes the available budget, and
// beside it the running cost of the ticked projects alone (the programme).
// Row numbers are those of the view; the cut-line row holds no project.
class ModeloPrograma final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Columna {
        Calle,
        Calzada,
        Desde,
        Hasta,
        Presupuesto,
        Politica,
        BC,
        Acumulado,
        AcumuladoPrograma,
        Fijo,
        Calculo,
        IdPr,
        NumColumnas
    };
    // True on the cut-line row, so the view can draw it apart.
    static constexpr int RolCorte = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // New rows, none fixed; the sort, the filter and the budget stay. `vigencias` as for
    // ModeloFicha::cargar.
    void cargar(const QList<FilaPrograma>& filas, QHash<qint64, survey::Vigencia> vigencias = {});
    void limpiar() { cargar({}); }

    bool esCorte(int fila) const { return fila == corte_; }
    // The project of a shown row (not the cut-line row).
    const FilaPrograma& fila(int i) const { return filas_.at(fuente(i)).datos; }
    const QString& textoPresupuesto(int i) const {
        return textos(filas_.at(fuente(i))).presupuesto;
    }
    const QString& textoBC(int i) const { return textos(filas_.at(fuente(i))).bc; }
    bool marcado(int i) const { return filas_.at(fuente(i)).datos.incluido; }
    bool fijo(int i) const { return filas_.at(fuente(i)).fijo; }
    void marcar(int i, bool incluido);
    // A fixed project is ticked too; unticking a project also releases it.
    void fijar(int i, bool fijo);
    // Ticks every shown row, or unticks every shown row that is not fixed.
    void marcarMostrados(bool incluido);

    // Shows only the projects whose street contains `calle` (any case) and, when `accion` is
    // not empty, whose action is `accion`.
    void filtrar(const QString& calle, const QString& accion);
    // The actions of the loaded projects, sorted.
    QStringList acciones() const;
    // Budget for the cut-line; 0 or less shows none.
    void fijarPresupuesto(double uf);
    int proyectosCargados() const { return int(filas_.size()); }
    // The longest text of a column over every loaded project, to size it without asking the
    // view to measure ten thousand rows.
    QString textoMasLargo(int columna) const;

    void sort(int columna, Qt::SortOrder orden = Qt::AscendingOrder) override;

    // Every project of the commune in load order, with its fixed tick, for the choice; and the
    // choice's ticks put back, one per project in the same order.
    std::vector<seleccion::Proyecto> proyectos() const;
    void aplicar(const std::vector<bool>& elegido);
    const QList<FilaPrograma> filas() const;

    // Sum of the ticked budgets as the list shows them, so whole UF; and how many are ticked.
    // Hidden rows count too: the filter changes the view, not the programme.
    struct Costo {
        double total = 0;
        int marcados = 0;
    };
    Costo costoMarcado() const;
    // Whether any project is ticked, without writing their budgets' texts.
    bool algunoMarcado() const;
    // Every project with its tick, in load order.
    QList<Marca> marcas() const;

    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int rol) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion,
                        int rol = Qt::DisplayRole) const override;

private:
    // Number texts are written when first needed: a view asks only for the rows it shows.
    struct Textos {
        QString presupuesto; // "#,##0"
        QString bc;          // plain number; empty when there is none
        double mostrado = 0; // the budget as shown, read back
    };
    struct Fila {
        FilaPrograma datos;
        bool fijo = false;
        mutable std::optional<Textos> textos;
    };
    static const Textos& textos(const Fila& f);
    int fuente(int fila) const { return vista_.at(corte_ >= 0 && fila > corte_ ? fila - 1 : fila); }
    // Rebuilds the shown rows (filter, then sort); `reinicio` when the model is not being reset.
    void mostrar(bool reinicio);
    void ordenar();
    void acumular();
    // The running cost of the ticked projects, after the ticks changed.
    void acumularMarcados();
    // The views told of new ticks: of every row, or of one.
    void avisarMarcas();
    void avisarMarca(int fila);

    QList<Fila> filas_;
    QHash<qint64, survey::Vigencia> vigencias_;
    std::vector<int> vista_;                // shown projects, in the order shown
    std::vector<double> acumulado_;         // running cost per shown project
    std::vector<double> acumuladoMarcados_; // running cost of the ticked ones; -1 on the others
    int corte_ = -1;                        // row of the cut line; -1 when none
    double presupuesto_ = 0;
    QString filtroCalle_, filtroAccion_;
    int columnaOrden_ = BC;
    Qt::SortOrder orden_ = Qt::DescendingOrder;
};

} // namespace plan
