/*
 * Two table models over project lists. ModeloFicha shows the project list and ModeloPrograma the
 * programme list. Each keeps every loaded row in filas_ and a view, vista_, of indexes into filas_
 * that survive the current filter, in the current sort order. Each displayed row reads its data
 * through that view. cargar must come first; sort and filtrar only rebuild the view.
 * ModeloPrograma also keeps running costs over the view and a cut-off position where the cost
 * passes the budget, shown as one extra row. Its two check boxes (included, fixed) feed the marked
 * cost, the selection input and the marks to store.
 */
#include "plan/PlanModelos.h"

#include "fields/TextoNumero.h"
#include "plan/Ejecuciones.h"

namespace plan {

namespace {

// Gives a header title only for the display role and a section inside the list; any other role or
// section gives an empty QVariant. The titles are UTF-8 literals, hence fromUtf8 for "N°" and the
// accented ones.
QVariant encabezado(int seccion, int rol, std::initializer_list<const char*> titulos) {
    if (rol != Qt::DisplayRole || seccion < 0 || seccion >= int(titulos.size()))
        return {};
    return QString::fromUtf8(*(titulos.begin() + seccion));
}

// Tooltip shared by the Cálculo header of both lists.
QString textoAyudaCalculo() {
    return QStringLiteral("Si el proyecto se calculó con costos unitarios o indicadores que "
                          "cambiaron después; «Reevaluar proyectos…» lo pone al día");
}

} // namespace

// Splits each accented letter into its base letter plus a combining mark (form D), drops the
// non-spacing marks, then uppercases. Example: "Peñalolén" gives "PENALOLEN", so a search matches
// whatever the case or accents.
QString sinAcentos(const QString& texto) {
    QString r;
    const QString d = texto.normalized(QString::NormalizationForm_D);
    r.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            r.append(c);
    return r.toUpper();
}

// ---------------------------------------------------------------------------------------------
// Project list

void ModeloFicha::cargar(QList<FilaFicha> filas, QHash<qint64, survey::Vigencia> vigencias) {
    beginResetModel();
    filas_ = std::move(filas);
    vigencias_ = std::move(vigencias);
    // Written on the first search: most lists are never searched.
    callesSinAcentos_.clear();
    // The cache is cleared above because the refill test below compares only sizes; a new list of
    // the same length would otherwise reuse the old names.
    elegirFilas();
    endResetModel();
}

// Rebuilds vista_: keeps the rows whose accent-free street contains the accent-free,
// space-collapsed search text, then stable-sorts them by the current column and direction.
void ModeloFicha::elegirFilas() {
    vista_.clear();
    const QString buscado = sinAcentos(filtro_.simplified());
    // The accent-free street names are built lazily, only once a search is non-empty and the cache
    // does not match the rows.
    if (!buscado.isEmpty() && callesSinAcentos_.size() != filas_.size()) {
        callesSinAcentos_.clear();
        callesSinAcentos_.reserve(filas_.size());
        for (const FilaFicha& f : std::as_const(filas_))
            callesSinAcentos_.append(sinAcentos(f.calle));
    }
    vista_.reserve(std::size_t(filas_.size()));
    for (int i = 0; i < filas_.size(); ++i)
        if (buscado.isEmpty() || callesSinAcentos_.at(i).contains(buscado))
            vista_.push_back(i);
    const int col = columnaOrden_;
    const bool desc = orden_ == Qt::DescendingOrder;
    // A missing value goes last whichever the direction; equal keys by project number.
    const auto numero = [&](const auto& x, const auto& y, bool empate) {
        if (bool(x) != bool(y))
            return bool(x);
        if (!x || *x == *y)
            return empate;
        return desc ? *x > *y : *x < *y;
    };
    // The project-number tiebreak gives a fixed order for equal keys, whatever order the rows
    // arrived in.
    std::stable_sort(vista_.begin(), vista_.end(), [&](int a, int b) {
        const FilaFicha& x = filas_.at(a);
        const FilaFicha& y = filas_.at(b);
        const bool empate = x.idProyecto < y.idProyecto;
        switch (col) {
        case Numero:
            return desc ? x.idProyecto > y.idProyecto : x.idProyecto < y.idProyecto;
        case Presupuesto:
            return numero(x.presupuesto, y.presupuesto, empate);
        case BC:
            return numero(x.bc, y.bc, empate);
        // An unreadable date counts as missing and goes last; valid dates compare by Julian day.
        case Fecha: {
            const auto fx =
                x.fecha.isValid() ? std::optional<qint64>(x.fecha.toJulianDay()) : std::nullopt;
            const auto fy =
                y.fecha.isValid() ? std::optional<qint64>(y.fecha.toJulianDay()) : std::nullopt;
            return numero(fx, fy, empate);
        }
        case Ejecucion:
            return numero(x.anoEjecucion, y.anoEjecucion, empate);
        // Text columns, Cálculo included, compare their shown text case-insensitively.
        default: {
            const int c = texto(x, col).compare(texto(y, col), Qt::CaseInsensitive);
            if (c == 0)
                return empate;
            return desc ? c > 0 : c < 0;
        }
        }
    });
}

// Re-filters and re-sorts while keeping each persistent index (selection, current cell) on the
// same project. For each old index it records the filas_ row it pointed to. After elegirFilas it
// builds the inverse map from filas_ row to new view row and moves the index there. Example: a
// project at filas_ 7 shown in row 2 and sorted to row 5 gets its index moved to row 5, same
// column. A project that the filter removes gets an invalid index. All of this must sit between
// layoutAboutToBeChanged and layoutChanged.
void ModeloFicha::mostrar() {
    emit layoutAboutToBeChanged();
    const QModelIndexList viejos = persistentIndexList();
    QList<int> proyectos;
    for (const QModelIndex& i : viejos)
        proyectos << (i.isValid() && std::size_t(i.row()) < vista_.size() ? vista_[i.row()] : -1);
    elegirFilas();
    std::vector<int> posicion(std::size_t(filas_.size()), -1);
    for (std::size_t k = 0; k < vista_.size(); ++k)
        posicion[std::size_t(vista_[k])] = int(k);
    QModelIndexList nuevos;
    for (qsizetype i = 0; i < viejos.size(); ++i) {
        const int p = proyectos.at(i) < 0 ? -1 : posicion[std::size_t(proyectos.at(i))];
        nuevos << (p < 0 ? QModelIndex() : index(p, viejos.at(i).column()));
    }
    changePersistentIndexList(viejos, nuevos);
    emit layoutChanged();
}

// An out-of-range column is ignored, keeping the current order.
void ModeloFicha::sort(int columna, Qt::SortOrder orden) {
    if (columna < 0 || columna >= NumColumnas)
        return;
    columnaOrden_ = columna;
    orden_ = orden;
    mostrar();
}

// The raw text is compared, so only a real change of the search text re-lays out the view.
void ModeloFicha::filtrar(const QString& calle) {
    if (calle == filtro_)
        return;
    filtro_ = calle;
    mostrar();
}

// Linear search of the view; -1 when the project is filtered out or absent.
int ModeloFicha::filaDe(qint64 idProyecto) const {
    for (std::size_t k = 0; k < vista_.size(); ++k)
        if (filas_.at(vista_[k]).idProyecto == idProyecto)
            return int(k);
    return -1;
}

// The shown text of one cell, also the sort key for the text columns. A project with no entry in
// vigencias_ gets the default Vigencia's text.
QString ModeloFicha::texto(const FilaFicha& f, int columna) const {
    switch (columna) {
    case Numero:
        return QString::number(f.idProyecto);
    case Calle:
        return f.calle;
    case Calzada:
        return f.calzada;
    case Desde:
        return f.desde;
    case Hasta:
        return f.hasta;
    case Pavimento:
        return f.pavimento;
    case Accion:
        return f.accion;
    case Presupuesto:
        return f.presupuesto ? fields::textoAgrupado(*f.presupuesto) : QString();
    case BC:
        return f.bc ? fields::textoPlano(*f.bc) : QString();
    case Fecha:
        return f.fecha.isValid() ? f.fecha.toString(QStringLiteral("dd-MM-yyyy")) : QString();
    case Calculo:
        return survey::textoVigencia(vigencias_.value(f.idProyecto));
    case Ejecucion:
        return f.anoEjecucion ? textoEjecutada(*f.anoEjecucion) : QString();
    default:
        return {};
    }
}

// The column's longest text; for numbers it is the text of the largest value and for dates a fixed
// pattern.
QString ModeloFicha::textoMasLargo(int columna) const {
    // Numbers and dates by their largest value, without writing ten thousand texts.
    const auto mayor = [&](auto valor) {
        const FilaFicha* m = nullptr;
        for (const FilaFicha& f : filas_)
            if (valor(f) && (!m || *valor(f) > *valor(*m)))
                m = &f;
        return m ? texto(*m, columna) : QString();
    };
    switch (columna) {
    case Numero:
        return mayor([](const FilaFicha& f) { return std::optional<qint64>(f.idProyecto); });
    case Presupuesto:
        return mayor([](const FilaFicha& f) { return f.presupuesto; });
    case BC:
        // Two decimals at most, as stored.
        return mayor([](const FilaFicha& f) { return f.bc; }) + QStringLiteral(",00");
    case Fecha:
        return std::any_of(filas_.cbegin(), filas_.cend(),
                           [](const FilaFicha& f) { return f.fecha.isValid(); })
                   ? QStringLiteral("00-00-0000")
                   : QString();
    case Ejecucion:
        return std::any_of(filas_.cbegin(), filas_.cend(),
                           [](const FilaFicha& f) { return f.anoEjecucion.has_value(); })
                   ? textoEjecutada(2000)
                   : QString();
    default:
        break;
    }
    // Cálculo texts come from the vigencias, not from the rows' fields.
    if (columna == Calculo) {
        QString largo;
        for (const survey::Vigencia v : vigencias_)
            if (const QString t = survey::textoVigencia(v); t.size() > largo.size())
                largo = t;
        return largo;
    }
    // Compared through pointers to avoid copying each string. Any other column falls to the action
    // text.
    const QString* largo = nullptr;
    for (const FilaFicha& f : filas_) {
        const QString* t = columna == Calle       ? &f.calle
                           : columna == Calzada   ? &f.calzada
                           : columna == Desde     ? &f.desde
                           : columna == Hasta     ? &f.hasta
                           : columna == Pavimento ? &f.pavimento
                                                  : &f.accion;
        if (!largo || t->size() > largo->size())
            largo = t;
    }
    return largo ? *largo : QString();
}

int ModeloFicha::rowCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : int(vista_.size());
}

int ModeloFicha::columnCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : NumColumnas;
}

// Rows past the view give nothing. Numbers align right, and long text columns repeat their text as
// a tooltip.
QVariant ModeloFicha::data(const QModelIndex& indice, int rol) const {
    if (!indice.isValid() || indice.row() >= rowCount())
        return {};
    const int c = indice.column();
    if (rol == Qt::TextAlignmentRole && (c == Numero || c == Presupuesto || c == BC))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // The whole text, for a column too narrow to show it.
    if (rol == Qt::ToolTipRole && (c == Calle || c == Desde || c == Hasta))
        return texto(fila(indice.row()), c);
    // An executed project's tooltip gives its year and, when known, its real cost with two
    // decimals.
    if (rol == Qt::ToolTipRole && c == Ejecucion && fila(indice.row()).anoEjecucion) {
        const FilaFicha& f = fila(indice.row());
        return QStringLiteral("Obra ejecutada en %1; %2")
            .arg(*f.anoEjecucion)
            .arg(f.costoReal
                     ? QStringLiteral("costo real %1 UF")
                           .arg(fields::formatear(*f.costoReal, fields::Patron::DosDecimales))
                     : QStringLiteral("sin costo real"));
    }
    if (rol != Qt::DisplayRole)
        return {};
    return texto(fila(indice.row()), c);
}

// Only horizontal headers exist. Some sections carry a tooltip; the titles follow the column
// order.
QVariant ModeloFicha::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    if (orientacion != Qt::Horizontal)
        return {};
    if (rol == Qt::TextAlignmentRole &&
        (seccion == Numero || seccion == Presupuesto || seccion == BC))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (rol == Qt::ToolTipRole && seccion == Fecha)
        return QStringLiteral("Fecha de la encuesta");
    if (rol == Qt::ToolTipRole && seccion == Presupuesto)
        return QStringLiteral("Presupuesto de la acción (UF)");
    if (rol == Qt::ToolTipRole && seccion == Calculo)
        return textoAyudaCalculo();
    if (rol == Qt::ToolTipRole && seccion == Ejecucion)
        return QStringLiteral("Año en que se ejecutó la obra; «Ejecutada…» la marca o quita la "
                              "marca");
    return encabezado(seccion, rol,
                      {"N°", "Calle", "Calzada", "Desde", "Hasta", "Pavimento", "Acción",
                       "Presupuesto", "B/C", "Fecha", "Cálculo", "Ejecución"});
}

// ---------------------------------------------------------------------------------------------
// Programme list

void ModeloPrograma::cargar(const QList<FilaPrograma>& filas,
                            QHash<qint64, survey::Vigencia> vigencias) {
    // Wraps each row as not fixed and with no formatted texts. mostrar(false) because this call
    // already holds the reset.
    beginResetModel();
    vigencias_ = std::move(vigencias);
    filas_.clear();
    filas_.reserve(filas.size());
    for (const FilaPrograma& f : filas)
        filas_.append({f, false, std::nullopt});
    mostrar(false);
    endResetModel();
}

// Formats the budget and ratio once and caches them on the row, which works through a const
// reference. mostrado is the budget read back from its text, so if the text rounds the budget, the
// marked total adds the rounded amounts the user sees.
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

// Keeps rows whose street contains the trimmed text, case-insensitively but not accent-free as in
// the project list, and whose action equals the chosen one exactly. Then it sorts and recomputes
// the running costs. reinicio wraps the work in a model reset when no caller holds one.
void ModeloPrograma::mostrar(bool reinicio) {
    if (reinicio)
        beginResetModel();
    vista_.clear();
    const QString calle = filtroCalle_.trimmed();
    for (int i = 0; i < filas_.size(); ++i) {
        const FilaPrograma& f = filas_.at(i).datos;
        if (!calle.isEmpty() && !f.calle.contains(calle, Qt::CaseInsensitive))
            continue;
        if (!filtroAccion_.isEmpty() && f.politica != filtroAccion_)
            continue;
        vista_.push_back(i);
    }
    ordenar();
    acumular();
    if (reinicio)
        endResetModel();
}

// Sort keys per column; equal keys fall back to the load order in filas_ (a < b), in either
// direction.
void ModeloPrograma::ordenar() {
    const int col = columnaOrden_;
    const bool desc = orden_ == Qt::DescendingOrder;
    // A missing number goes last whichever the direction; equal keys keep the load order.
    const auto numero = [&](int a, int b, const std::optional<double>& x,
                            const std::optional<double>& y) {
        if (x.has_value() != y.has_value())
            return x.has_value();
        if (!x || *x == *y)
            return a < b;
        return desc ? *x > *y : *x < *y;
    };
    const auto texto = [&](int a, int b, const QString& x, const QString& y) {
        const int c = x.compare(y, Qt::CaseInsensitive);
        if (c == 0)
            return a < b;
        return desc ? c > 0 : c < 0;
    };
    std::stable_sort(vista_.begin(), vista_.end(), [&](int a, int b) {
        const FilaPrograma& x = filas_.at(a).datos;
        const FilaPrograma& y = filas_.at(b).datos;
        switch (col) {
        case Calle:
            return texto(a, b, x.calle, y.calle);
        case Calzada:
            return texto(a, b, x.calzada, y.calzada);
        case Desde:
            return texto(a, b, x.desde, y.desde);
        case Hasta:
            return texto(a, b, x.hasta, y.hasta);
        case Presupuesto:
            return numero(a, b, x.presupuesto, y.presupuesto);
        case Politica:
            return texto(a, b, x.politica, y.politica);
        // Example: two rows with B/C 2,5 and budgets 100 and 80 UF put the 80 first in both
        // directions. A row with a budget goes before one without.
        case BC:
            // Equal ratios as the B/C choice takes them: the cheaper first.
            if (x.bc && y.bc && *x.bc == *y.bc && x.presupuesto != y.presupuesto) {
                if (x.presupuesto.has_value() != y.presupuesto.has_value())
                    return x.presupuesto.has_value();
                return *x.presupuesto < *y.presupuesto;
            }
            return numero(a, b, x.bc, y.bc);
        // Descending puts fixed rows first, ascending puts the unfixed first.
        case Fijo:
            if (filas_.at(a).fijo != filas_.at(b).fijo)
                return desc ? filas_.at(a).fijo : filas_.at(b).fijo;
            return a < b;
        case Calculo:
            return texto(a, b, survey::textoVigencia(vigencias_.value(x.idProyecto)),
                         survey::textoVigencia(vigencias_.value(y.idProyecto)));
        case IdPr:
            return desc ? x.idProyecto > y.idProyecto : x.idProyecto < y.idProyecto;
        default: // the running cost follows the order; it gives none
            return a < b;
        }
    });
}

// Running cost of every shown row in view order, with a missing budget counted as 0. corte_ is the
// first view position whose sum passes a positive budget, and -1 when there is none or no budget.
// Example: budget 100 and costs 40, 50, 30 give sums 40, 90, 120, so corte_ is 2.
void ModeloPrograma::acumular() {
    acumulado_.assign(vista_.size(), 0);
    corte_ = -1;
    double suma = 0;
    for (std::size_t k = 0; k < vista_.size(); ++k) {
        suma += filas_.at(vista_[k]).datos.presupuesto.value_or(0);
        acumulado_[k] = suma;
        if (corte_ < 0 && presupuesto_ > 0 && suma > presupuesto_)
            corte_ = int(k);
    }
    acumularMarcados();
}

// Running cost of the included rows only; -1 marks an excluded row so its cell is left blank.
// Example: included 40, excluded 50, included 30 give 40, -1, 70.
void ModeloPrograma::acumularMarcados() {
    acumuladoMarcados_.assign(vista_.size(), -1);
    double suma = 0;
    for (std::size_t k = 0; k < vista_.size(); ++k) {
        const FilaPrograma& f = filas_.at(vista_[k]).datos;
        if (!f.incluido)
            continue;
        suma += f.presupuesto.value_or(0);
        acumuladoMarcados_[k] = suma;
    }
}

// The running-cost columns follow the order instead of giving one, so they cannot be sorted on.
void ModeloPrograma::sort(int columna, Qt::SortOrder orden) {
    if (columna < 0 || columna >= NumColumnas || columna == Acumulado ||
        columna == AcumuladoPrograma)
        return;
    columnaOrden_ = columna;
    orden_ = orden;
    mostrar(true);
}

// Always rebuilds, even for an unchanged filter.
void ModeloPrograma::filtrar(const QString& calle, const QString& accion) {
    filtroCalle_ = calle;
    filtroAccion_ = accion;
    mostrar(true);
}

// The distinct non-empty actions of all loaded rows, shown or not, sorted.
QStringList ModeloPrograma::acciones() const {
    QStringList a;
    for (const Fila& f : filas_)
        if (!f.datos.politica.isEmpty() && !a.contains(f.datos.politica))
            a << f.datos.politica;
    a.sort();
    return a;
}

// The longest text per column. For the budget it is the largest budget. For both running-cost
// columns it is the total of all budgets, which bounds every running sum when no budget is
// negative.
QString ModeloPrograma::textoMasLargo(int columna) const {
    QString largo;
    const auto probar = [&](const QString& t) {
        if (t.size() > largo.size())
            largo = t;
    };
    double mayor = 0, suma = 0;
    for (const Fila& f : filas_) {
        switch (columna) {
        case Calle:
            probar(f.datos.calle);
            break;
        case Calzada:
            probar(f.datos.calzada);
            break;
        case Desde:
            probar(f.datos.desde);
            break;
        case Hasta:
            probar(f.datos.hasta);
            break;
        case Politica:
            probar(f.datos.politica);
            break;
        case Calculo:
            probar(survey::textoVigencia(vigencias_.value(f.datos.idProyecto)));
            break;
        case BC:
            if (f.datos.bc)
                probar(fields::textoPlano(*f.datos.bc));
            break;
        default:
            mayor = std::max(mayor, f.datos.presupuesto.value_or(0));
            suma += f.datos.presupuesto.value_or(0);
        }
    }
    if (columna == Presupuesto)
        return fields::textoAgrupado(mayor);
    if (columna == Acumulado || columna == AcumuladoPrograma)
        return fields::textoAgrupado(suma);
    return largo;
}

// A full reset because the cut-off row may appear, move or vanish, changing the row count.
void ModeloPrograma::fijarPresupuesto(double uf) {
    if (uf == presupuesto_)
        return;
    presupuesto_ = uf;
    beginResetModel();
    acumular();
    endResetModel();
}

void ModeloPrograma::avisarMarcas() {
    acumularMarcados();
    // One column at a time: a view handles a tall range cell by cell, so the seven text
    // columns between the two boxes would cost it tenfold.
    if (rowCount() == 0)
        return;
    for (const int columna : {Calle, Fijo})
        emit dataChanged(index(0, columna), index(rowCount() - 1, columna), {Qt::CheckStateRole});
    emit dataChanged(index(0, AcumuladoPrograma), index(rowCount() - 1, AcumuladoPrograma),
                     {Qt::DisplayRole});
}

// fila is a view row; Calle to Fijo covers both check boxes.
void ModeloPrograma::avisarMarca(int fila) {
    acumularMarcados();
    emit dataChanged(index(fila, Calle), index(fila, Fijo), {Qt::CheckStateRole});
    // The programme's running cost changes from this row down.
    emit dataChanged(index(fila, AcumuladoPrograma), index(rowCount() - 1, AcumuladoPrograma),
                     {Qt::DisplayRole});
}

// i is a view row; the cut-off row cannot be ticked. Unticking also unfixes, so a fixed row is
// always included; fijar, marcarMostrados and aplicar keep the same rule. Ticking an already
// ticked row, or unticking an unticked and unfixed one, changes nothing and sends no signal.
void ModeloPrograma::marcar(int i, bool incluido) {
    if (i < 0 || i >= rowCount() || esCorte(i))
        return;
    Fila& f = filas_[fuente(i)];
    if (f.datos.incluido == incluido && (incluido || !f.fijo))
        return;
    f.datos.incluido = incluido;
    if (!incluido)
        f.fijo = false;
    avisarMarca(i);
}

// Fixing also includes the row; unfixing leaves it included.
void ModeloPrograma::fijar(int i, bool fijo) {
    if (i < 0 || i >= rowCount() || esCorte(i))
        return;
    Fila& f = filas_[fuente(i)];
    if (f.fijo == fijo)
        return;
    f.fijo = fijo;
    if (fijo)
        f.datos.incluido = true;
    avisarMarca(i);
}

// Only the shown rows change. Unticking spares the fixed rows, and ticking leaves each row's fixed
// state as it was.
void ModeloPrograma::marcarMostrados(bool incluido) {
    for (int k : vista_)
        if (incluido || !filas_[k].fijo)
            filas_[k].datos.incluido = incluido;
    avisarMarcas();
}

// All rows in load order, not view order, so a position in aplicar's vector matches the same
// filas_ row.
std::vector<seleccion::Proyecto> ModeloPrograma::proyectos() const {
    std::vector<seleccion::Proyecto> ps;
    ps.reserve(std::size_t(filas_.size()));
    for (const Fila& f : filas_)
        ps.push_back({f.datos.idProyecto, f.datos.presupuesto, f.datos.bc, f.fijo});
    return ps;
}

// Position i of elegido sets filas_[i]; a fixed row stays included. Rows beyond a shorter vector
// keep their marks.
void ModeloPrograma::aplicar(const std::vector<bool>& elegido) {
    for (qsizetype i = 0; i < filas_.size() && std::size_t(i) < elegido.size(); ++i)
        filas_[i].datos.incluido = elegido[std::size_t(i)] || filas_[i].fijo;
    avisarMarcas();
}

// Copies of every loaded row with its current inclusion, in load order.
const QList<FilaPrograma> ModeloPrograma::filas() const {
    QList<FilaPrograma> r;
    r.reserve(filas_.size());
    for (const Fila& f : filas_)
        r.append(f.datos);
    return r;
}

// Counts every included row, including filtered-out ones, and adds the amounts as their text shows
// them.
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

bool ModeloPrograma::algunoMarcado() const {
    return std::any_of(filas_.cbegin(), filas_.cend(),
                       [](const Fila& f) { return f.datos.incluido; });
}

// Every loaded row's inclusion, in load order, in the form guardarProgramacion and
// guardarCambiosProgramacion take.
QList<Marca> ModeloPrograma::marcas() const {
    QList<Marca> m;
    m.reserve(filas_.size());
    for (const Fila& f : filas_)
        m.append({f.datos.idProyecto, f.datos.incluido});
    return m;
}

// One extra row for the cut-off line when the budget is passed.
int ModeloPrograma::rowCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : int(vista_.size()) + (corte_ >= 0 ? 1 : 0);
}

int ModeloPrograma::columnCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : NumColumnas;
}

QVariant ModeloPrograma::data(const QModelIndex& indice, int rol) const {
    if (!indice.isValid() || indice.row() >= rowCount())
        return {};
    // The cut-off row answers RolCorte and shows its message only in the Calle column, with the
    // budget to one decimal.
    if (esCorte(indice.row())) {
        if (rol == RolCorte)
            return true;
        if (rol == Qt::DisplayRole && indice.column() == Calle)
            return QStringLiteral("──────  Línea de corte: aquí el costo acumulado supera el "
                                  "presupuesto disponible de %1 UF  ──────")
                .arg(fields::textoUnDecimal(presupuesto_));
        return {};
    }
    // Rows below the cut-off line are one place lower than their view position.
    const int posicion = corte_ >= 0 && indice.row() > corte_ ? indice.row() - 1 : indice.row();
    const Fila& f = filas_.at(vista_.at(std::size_t(posicion)));
    if (rol == Qt::CheckStateRole && indice.column() == Calle)
        return f.datos.incluido ? Qt::Checked : Qt::Unchecked;
    if (rol == Qt::CheckStateRole && indice.column() == Fijo)
        return f.fijo ? Qt::Checked : Qt::Unchecked;
    // The whole text, for a column too narrow to show it.
    if (rol == Qt::ToolTipRole &&
        (indice.column() == Calle || indice.column() == Desde || indice.column() == Hasta))
        return data(indice, Qt::DisplayRole);
    if (rol == Qt::TextAlignmentRole &&
        (indice.column() == Presupuesto || indice.column() == Acumulado ||
         indice.column() == AcumuladoPrograma || indice.column() == BC))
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
    case Acumulado:
        return fields::textoAgrupado(acumulado_.at(std::size_t(posicion)));
    case AcumuladoPrograma: {
        const double a = acumuladoMarcados_.at(std::size_t(posicion));
        return a < 0 ? QString() : fields::textoAgrupado(a);
    }
    case Calculo:
        return survey::textoVigencia(vigencias_.value(f.datos.idProyecto));
    case IdPr:
        return QString::number(f.datos.idProyecto);
    default:
        return {};
    }
}

// Only check states on the Calle and Fijo columns are taken; a partially checked value counts as
// unticked.
bool ModeloPrograma::setData(const QModelIndex& indice, const QVariant& valor, int rol) {
    if (!indice.isValid() || rol != Qt::CheckStateRole || esCorte(indice.row()))
        return false;
    const bool marca = valor.toInt() == Qt::Checked;
    if (indice.column() == Calle)
        marcar(indice.row(), marca);
    else if (indice.column() == Fijo)
        fijar(indice.row(), marca);
    else
        return false;
    return true;
}

// The cut-off row is only enabled: it cannot be selected or ticked.
Qt::ItemFlags ModeloPrograma::flags(const QModelIndex& indice) const {
    if (indice.isValid() && esCorte(indice.row()))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = QAbstractTableModel::flags(indice);
    if (indice.isValid() && (indice.column() == Calle || indice.column() == Fijo))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Only horizontal headers exist. The money and ratio columns align right, and a few sections
// explain themselves in a tooltip.
QVariant ModeloPrograma::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    if (orientacion != Qt::Horizontal)
        return {};
    if (rol == Qt::TextAlignmentRole && (seccion == Presupuesto || seccion == Acumulado ||
                                         seccion == AcumuladoPrograma || seccion == BC))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (rol == Qt::ToolTipRole && seccion == Fijo)
        return QStringLiteral("Fijo: la selección automática mantiene este proyecto");
    if (rol == Qt::ToolTipRole && seccion == Acumulado)
        return QStringLiteral("Costo acumulado de todos los proyectos en el orden mostrado (UF); "
                              "la línea de corte marca dónde supera el presupuesto disponible");
    if (rol == Qt::ToolTipRole && seccion == AcumuladoPrograma)
        return QStringLiteral("Costo acumulado de los proyectos marcados, el programa, en el "
                              "orden mostrado (UF)");
    if (rol == Qt::ToolTipRole && seccion == Calculo)
        return textoAyudaCalculo();
    return encabezado(seccion, rol,
                      {"Calle", "Calzada", "Desde", "Hasta", "Presupuesto", "Política", "B/C",
                       "Acumulado", "Acum. programa", "Fijo", "Cálculo", "idPr"});
}

} // namespace plan
