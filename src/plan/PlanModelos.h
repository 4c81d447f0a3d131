#pragma once

#include "plan/PlanInversion.h"

#include <QAbstractTableModel>

// Table models of the two plan lists. Plain Qt Core, so a list of ten thousand projects is
// filled in one reset instead of one item at a time.
namespace plan {

class ModeloFicha final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Columna { Calle, Calzada, Desde, Hasta, IdPr, NumColumnas };

    using QAbstractTableModel::QAbstractTableModel;

    void cargar(QList<FilaFicha> filas);
    void limpiar() { cargar({}); }
    const FilaFicha& fila(int i) const { return filas_.at(i); }

    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion,
                        int rol = Qt::DisplayRole) const override;

private:
    QList<FilaFicha> filas_;
};

class ModeloPrograma final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Columna { Calle, Calzada, Desde, Hasta, Presupuesto, Politica, BC, IdPr, NumColumnas };

    using QAbstractTableModel::QAbstractTableModel;

    void cargar(const QList<FilaPrograma>& filas);
    void limpiar() { cargar({}); }
    const FilaPrograma& fila(int i) const { return filas_.at(i).datos; }
    const QString& textoPresupuesto(int i) const { return textos(filas_.at(i)).presupuesto; }
    const QString& textoBC(int i) const { return textos(filas_.at(i)).bc; }
    bool marcado(int i) const { return filas_.at(i).datos.incluido; }
    void marcar(int i, bool incluido);

    // Sum of the ticked budgets as the list shows them, so whole UF; and how many are ticked.
    struct Costo {
        double total = 0;
        int marcados = 0;
    };
    Costo costoMarcado() const;
    // Every listed project with its tick, in list order.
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
        mutable std::optional<Textos> textos;
    };
    static const Textos& textos(const Fila& f);
    QList<Fila> filas_;
};

} // namespace plan
