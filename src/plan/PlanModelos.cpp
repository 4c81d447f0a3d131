#include "plan/PlanModelos.h"

#include "fields/TextoNumero.h"

namespace plan {

namespace {

QVariant encabezado(int seccion, int rol, std::initializer_list<const char*> titulos) {
    if (rol != Qt::DisplayRole || seccion < 0 || seccion >= int(titulos.size()))
        return {};
    return QString::fromUtf8(*(titulos.begin() + seccion));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Project list

void ModeloFicha::cargar(QList<FilaFicha> filas) {
    beginResetModel();
    filas_ = std::move(filas);
    endResetModel();
}

int ModeloFicha::rowCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : int(filas_.size());
}

int ModeloFicha::columnCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : NumColumnas;
}

QVariant ModeloFicha::data(const QModelIndex& indice, int rol) const {
    if (!indice.isValid() || indice.row() >= filas_.size() || rol != Qt::DisplayRole)
        return {};
    const FilaFicha& f = filas_.at(indice.row());
    switch (indice.column()) {
    case Calle:
        return f.calle;
    case Calzada:
        return f.calzada;
    case Desde:
        return f.desde;
    case Hasta:
        return f.hasta;
    case IdPr:
        return QString::number(f.idProyecto);
    default:
        return {};
    }
}

QVariant ModeloFicha::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    if (orientacion != Qt::Horizontal)
        return {};
    return encabezado(seccion, rol, {"Calle", "Calzada", "Desde", "Hasta", "idPr"});
}

// ---------------------------------------------------------------------------------------------
// Programme list

void ModeloPrograma::cargar(const QList<FilaPrograma>& filas) {
    beginResetModel();
    filas_.clear();
    filas_.reserve(filas.size());
    for (const FilaPrograma& f : filas)
        filas_.append({f, std::nullopt});
    endResetModel();
}

const ModeloPrograma::Textos& ModeloPrograma::textos(const Fila& f) {
    if (!f.textos) {
        Textos t;
        if (f.datos.presupuesto) {
            t.presupuesto = fields::textoAgrupado(*f.datos.presupuesto);
            // The cost adds up what the list shows, so it is read back from the text.
            t.mostrado = fields::leerNumero(t.presupuesto);
        }
        if (f.datos.bc)
            t.bc = fields::textoPlano(*f.datos.bc);
        f.textos = std::move(t);
    }
    return *f.textos;
}

void ModeloPrograma::marcar(int i, bool incluido) {
    if (i < 0 || i >= filas_.size() || filas_.at(i).datos.incluido == incluido)
        return;
    filas_[i].datos.incluido = incluido;
    const QModelIndex celda = index(i, Calle);
    emit dataChanged(celda, celda, {Qt::CheckStateRole});
}

ModeloPrograma::Costo ModeloPrograma::costoMarcado() const {
    Costo c;
    for (const Fila& f : filas_) {
        if (!f.datos.incluido)
            continue;
        c.total += textos(f).mostrado;
        ++c.marcados;
    }
    return c;
}

QList<Marca> ModeloPrograma::marcas() const {
    QList<Marca> m;
    m.reserve(filas_.size());
    for (const Fila& f : filas_)
        m.append({f.datos.idProyecto, f.datos.incluido});
    return m;
}

int ModeloPrograma::rowCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : int(filas_.size());
}

int ModeloPrograma::columnCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : NumColumnas;
}

QVariant ModeloPrograma::data(const QModelIndex& indice, int rol) const {
    if (!indice.isValid() || indice.row() >= filas_.size())
        return {};
    const Fila& f = filas_.at(indice.row());
    if (rol == Qt::CheckStateRole && indice.column() == Calle)
        return f.datos.incluido ? Qt::Checked : Qt::Unchecked;
    if (rol == Qt::TextAlignmentRole && indice.column() == Presupuesto)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (rol != Qt::DisplayRole)
        return {};
    switch (indice.column()) {
    case Calle:
        return f.datos.calle;
    case Calzada:
        return f.datos.calzada;
    case Desde:
        return f.datos.desde;
    case Hasta:
        return f.datos.hasta;
    case Presupuesto:
        return textos(f).presupuesto;
    case Politica:
        return f.datos.politica;
    case BC:
        return textos(f).bc;
    case IdPr:
        return QString::number(f.datos.idProyecto);
    default:
        return {};
    }
}

bool ModeloPrograma::setData(const QModelIndex& indice, const QVariant& valor, int rol) {
    if (!indice.isValid() || indice.column() != Calle || rol != Qt::CheckStateRole)
        return false;
    marcar(indice.row(), valor.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ModeloPrograma::flags(const QModelIndex& indice) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(indice);
    if (indice.isValid() && indice.column() == Calle)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModeloPrograma::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    if (orientacion != Qt::Horizontal)
        return {};
    if (rol == Qt::TextAlignmentRole && seccion == Presupuesto)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return encabezado(
        seccion, rol,
        {"Calle", "Calzada", "Desde", "Hasta", "Presupuesto", "Política", "B/C", "idPr"});
}

} // namespace plan
