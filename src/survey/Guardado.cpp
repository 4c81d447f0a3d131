#include "survey/Guardado.h"

#include "db/Consulta.h"
#include "db/InsercionLotes.h"
#include "db/Numeracion.h"
#include "evaluation/ColumnasEncuesta.h"
#include "fields/TextoNumero.h"
#include "survey/Correccion.h"
#include "survey/Tramos.h"

#include <QSet>
#include <QVariant>

#include <cmath>
#include <memory>
#include <utility>

namespace survey {

namespace {

using evaluation::Resultado;

QVariant nulo() {
    return QVariant(QMetaType(QMetaType::Double));
}

QVariant textoONulo(const QString& t) {
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
}

// Result values are stored as the result panels show them, read back as numbers.
std::optional<double> plano(double v) {
    return fields::valorPlano(v);
}
std::optional<double> planoSimple(float v) {
    return fields::valorPlanoSimple(v);
}
std::optional<double> agrupado(double v) {
    return fields::leerNumeroTexto(fields::textoAgrupado(v));
}

// Quantity columns written for the pavement and the suggested action; the others keep the
// table's default.
QList<std::pair<QString, double>> cantidades(const Resultado& r) {
    const evaluation::Cantidades& c = r.cantidades;
    const QString& accion = r.polSugerida;
    using Lista = QList<std::pair<QString, double>>;
    // The concrete columns (the first three of kColumnasCantidades), then the asphalt ones.
    const auto columnas = [](std::initializer_list<double> valores, qsizetype primera) {
        Lista l;
        l.reserve(qsizetype(valores.size()));
        for (const double v : valores)
            l.append({kColumnasCantidades.at(primera++), v});
        return l;
    };
    constexpr qsizetype kHormigon = 0, kAsfalto = 3;
    if (r.hormigon) {
        Lista l;
        if (accion == evaluation::kAccionSelloGrietas)
            l = columnas({c.selloJuntBasica, 0, 0}, kHormigon);
        else if (accion == evaluation::kAccionReemplazoLosas)
            l = columnas({c.selloJuntIntermedia, c.reemplLosas, 0}, kHormigon);
        else if (accion == evaluation::kAccionRepavimentacion)
            l = columnas({0, 0, c.repavHCV}, kHormigon);
        return l + columnas({0, 0, 0, 0}, kAsfalto);
    }
    Lista l = columnas({0, 0, 0}, kHormigon);
    if (accion == evaluation::kAccionSelloAsfaltico)
        l += columnas({c.selloSuperf, 0, c.bacheo, 0}, kAsfalto);
    else if (accion == evaluation::kAccionRecapadoAsfaltico)
        l += columnas({0, c.recapado, c.bacheo, 0}, kAsfalto);
    else if (accion == evaluation::kAccionRepavimentacion)
        l += columnas({0, 0, 0, c.repavAsf}, kAsfalto);
    return l;
}

// Every survey column, the date of the save, then the inspection's section, year and day.
QStringList columnasTerreno() {
    return evaluation::nombresColumnasEncuesta()
           << QStringLiteral("AnoInform") << QStringLiteral("idTramo")
           << QStringLiteral("AnoPostulacion") << QStringLiteral("FechaInspeccion");
}

QStringList columnasProcesada() {
    return {QStringLiteral("idProyecto"), QStringLiteral("IndiceGr"), QStringLiteral("C1"),
            QStringLiteral("C2"),         QStringLiteral("C3"),       QStringLiteral("P"),
            QStringLiteral("TMDA"),       QStringLiteral("VP"),       QStringLiteral("CasoTipo"),
            QStringLiteral("PolSugerida")};
}

// Every quantity column is written, 0 where the action writes none (the table's default).
QStringList columnasResultado() {
    return QStringList{QStringLiteral("idProyecto"),  QStringLiteral("PolMantenc"),
                       QStringLiteral("ReferidoPol"), QStringLiteral("AnoPol"),
                       QStringLiteral("BNA"),         QStringLiteral("BC"),
                       QStringLiteral("TIR")} +
           kColumnasCantidades +
           QStringList{QStringLiteral("Presupuesto"),  QStringLiteral("CostosUnitarios"),
                       QStringLiteral("Seleccionado"), QStringLiteral("InclProgram"),
                       QStringLiteral("HuellaCostos"), QStringLiteral("HuellaIndicadores")};
}

QStringList columnasConNumero() {
    return QStringList{QStringLiteral("idProyecto")} + columnasTerreno();
}

// The three tables take the same rows per statement (as many as the widest can), so a batch of
// indices and results never reaches the database before the surveys it refers to.
int filasPorSentencia(const QSqlDatabase& bd) {
    return db::InsercionLotes::filasPorSentencia(columnasConNumero().size(), bd);
}

// Up to this many sections a save looks each one's network section up by itself; a longer run
// reads each commune's sections whole.
constexpr qsizetype kPocos = 20;

// Writes sections inside a transaction opened by the caller. Rows are gathered and written many
// per statement, so terminar() must run before the commit.
class Escritor {
public:
    // `previstos`: how many sections will be written, when the caller knows; `muchos`: a run of
    // unknown length that may be long (a campaign).
    Escritor(const QSqlDatabase& bd, const platform::Reloj& reloj, qsizetype previstos = 0,
             bool muchos = false)
        : bd_(bd), terreno_(bd, QStringLiteral("InformacionTerreno"), columnasConNumero(),
                            filasPorSentencia(bd)),
          procesada_(bd, QStringLiteral("InformacionProcesada"), columnasProcesada(),
                     filasPorSentencia(bd)),
          resultado_(bd, QStringLiteral("ResultProcesam"), columnasResultado(),
                     filasPorSentencia(bd)),
          numeracion_(bd, previstos), tramos_(bd, muchos || previstos > kPocos), hoy_(reloj.hoy()),
          anoInform_(hoy_.toString(QStringLiteral("dd-MM-yy"))),
          hoyIso_(hoy_.toString(Qt::ISODate)) {
        tramos_.antesDe(terreno_);
    }

    const EnlaceTramos& tramos() const { return tramos_; }

    // Reads the communes' codes: a campaign's sections share a few, and on a server every
    // question is a round trip.
    bool preparar(QString* error) {
        db::Consulta q(bd_, QStringLiteral("SELECT idOficial FROM Comunas"));
        if (q.ejecutar())
            while (q.siguiente())
                comunas_.insert(q.valor(0).toString());
        if (q.ok())
            return true;
        *error = q.error();
        return false;
    }

    // The new project number, or 0 with a Spanish reason in *error.
    // `calculados`: the result's stored values when the caller has them already.
    qint64 escribir(const RegistroEncuesta& e, const Resultado& r, QString* error,
                    const ValoresGuardados* calculados = nullptr) {
        ValoresGuardados v;
        if (!comprobar(e, r, &v, error, calculados))
            return 0;
        const qint64 tramo = tramos_.enlazar(e.idOficial, nombreTramo(e), error);
        if (tramo == 0)
            return 0;
        const qint64 id = numeracion_.siguiente(error);
        if (id == 0 ||
            !terreno_.agregar(QVariantList{id} + valoresTerreno(e, tramo, Fechas::DelDia), error) ||
            !agregarResultado(id, r, v, false, error))
            return 0;
        return id;
    }

    // Writes the rows still gathered; false + a Spanish reason in *error.
    bool terminar(QString* error) {
        // Sections, then surveys: each table's rows refer to the one before.
        return tramos_.escribir(error) && terreno_.vaciar(error) && procesada_.vaciar(error) &&
               resultado_.vaciar(error);
    }

    // Puts a new survey and result in place of a stored project's, under its number and with
    // its programme tick. The caller has checked that the project is there.
    bool reemplazar(qint64 id, const RegistroEncuesta& e, const Resultado& r, bool enPrograma,
                    QString* error) {
        ValoresGuardados v;
        if (!comprobar(e, r, &v, error))
            return false;
        // The section follows the corrected street; a year or day left unset keeps the stored.
        const qint64 tramo = tramos_.enlazar(e.idOficial, nombreTramo(e), error);
        if (tramo == 0 || !tramos_.escribir(error))
            return false;
        QStringList asignaciones;
        for (const QString& c : columnasTerreno())
            asignaciones << db::identificador(c) +
                                (c == QLatin1String("AnoPostulacion") ||
                                         c == QLatin1String("FechaInspeccion")
                                     ? QStringLiteral(" = COALESCE(?, %1)").arg(c)
                                     : QStringLiteral(" = ?"));
        db::Consulta terreno(bd_, QStringLiteral("UPDATE InformacionTerreno SET %1"
                                                 " WHERE idProyecto = ?")
                                      .arg(asignaciones.join(QStringLiteral(", "))));
        if (!ejecutar(terreno, valoresTerreno(e, tramo, Fechas::Guardadas) << id, error))
            return false;
        for (const char* tabla : {"InformacionProcesada", "ResultProcesam"})
            if (!db::ejecutar(
                    bd_,
                    QStringLiteral("DELETE FROM %1 WHERE idProyecto = ?").arg(QLatin1String(tabla)),
                    {id}, error))
                return false;
        return agregarResultado(id, r, v, enPrograma, error) && terminar(error);
    }

    // The indices and result rows of a project whose old ones the caller has deleted.
    bool agregarEvaluacion(qint64 id, const Resultado& r, const ValoresGuardados& v,
                           bool enPrograma, QString* error) {
        return agregarResultado(id, r, v, enPrograma, error);
    }

private:
    // The pavement evaluated must be the surveyed one, the commune known and every value
    // storable; *v gets the values as stored.
    bool comprobar(const RegistroEncuesta& e, const Resultado& r, ValoresGuardados* v,
                   QString* error, const ValoresGuardados* calculados = nullptr) {
        if (e.hormigon != r.hormigon) {
            *error = QStringLiteral("la evaluación se hizo para pavimento de %1 y la encuesta "
                                    "indica %2; evalúe de nuevo antes de guardar.")
                         .arg(r.hormigon ? QStringLiteral("hormigón") : QStringLiteral("asfalto"),
                              e.hormigon ? QStringLiteral("hormigón") : QStringLiteral("asfalto"));
            return false;
        }
        if (!comunas_.contains(e.idOficial)) {
            *error = QStringLiteral("la comuna de código «%1» no está en la base de datos.")
                         .arg(e.idOficial);
            return false;
        }
        *v = calculados ? *calculados : valoresGuardados(r);
        if (!v->error.isEmpty()) {
            *error = v->error;
            return false;
        }
        return true;
    }

    // What an unset year or day of the inspection becomes: the day of the save, or (for a
    // correction) the stored ones.
    enum class Fechas { DelDia, Guardadas };

    QVariantList valoresTerreno(const RegistroEncuesta& e, qint64 tramo, Fechas fechas) const {
        const QList<evaluation::ColumnaEncuesta>& columnas = evaluation::columnasEncuesta();
        QVariantList terreno;
        terreno.reserve(columnas.size() + 4);
        for (const evaluation::ColumnaEncuesta& c : columnas)
            terreno << c.acceso.guardado(e);
        const QDate fecha = e.fechaInspeccion.isValid() ? e.fechaInspeccion : hoy_;
        const bool delDia = fechas == Fechas::DelDia;
        terreno << anoInform_ << tramo
                << (e.anoPostulacion > 0 ? QVariant(e.anoPostulacion)
                    : delDia             ? QVariant(fecha.year())
                                         : QVariant(QMetaType(QMetaType::Int)))
                << (e.fechaInspeccion.isValid() || delDia
                        ? QVariant(fecha == hoy_ ? hoyIso_ : fecha.toString(Qt::ISODate))
                        : QVariant(QMetaType(QMetaType::QString)));
        return terreno;
    }

    bool agregarResultado(qint64 id, const Resultado& r, const ValoresGuardados& v, bool enPrograma,
                          QString* error) {
        const QVariantList procesada = {
            id,  v.indiceGr, v.c1, v.c2,       v.c3 ? QVariant(*v.c3) : nulo(),
            v.p, v.tmda,     v.vp, r.casoTipo, r.polSugerida};
        if (!procesada_.agregar(procesada, error))
            return false;
        QVariantList resultado{id,
                               r.polSugerida,
                               r.referidoPol,
                               QStringLiteral("1"),
                               v.bna,
                               v.bc,
                               v.tir ? QVariant(*v.tir) : nulo()};
        for (const QString& columna : kColumnasCantidades)
            resultado << v.cantidad(columna);
        resultado << v.presupuesto << r.nivelCostos << true << enPrograma
                  << textoONulo(r.huellaCostos) << textoONulo(r.huellaIndicadores);
        return resultado_.agregar(resultado, error);
    }

    static bool ejecutar(db::Consulta& q, const QVariantList& valores, QString* error) {
        if (q.ejecutar(valores))
            return true;
        *error = q.error();
        return false;
    }

    QSqlDatabase bd_;
    QSet<QString> comunas_; // the codes of the communes, read by preparar()
    db::InsercionLotes terreno_;
    db::InsercionLotes procesada_;
    db::InsercionLotes resultado_;
    db::NumeracionProyectos numeracion_;
    EnlaceTramos tramos_;
    QDate hoy_;
    QString anoInform_;
    QString hoyIso_; // most inspections of a run are of the day of the save
};

QString sinConexion() {
    return QStringLiteral("No se guardó: no hay conexión abierta con la base de datos de casos.");
}

// Runs `escribir` inside one transaction; on any failure everything is rolled back.
template <typename F> QString enTransaccion(const QSqlDatabase& bd, F escribir) {
    db::Transaccion t(bd);
    if (!t.iniciada())
        return t.error();
    if (QString error = escribir(); !error.isEmpty())
        return error;
    return t.confirmar() ? QString() : t.error();
}

} // namespace

struct EscritorProyectos::Impl {
    Impl(const QSqlDatabase& bd, const platform::Reloj& reloj) : escritor(bd, reloj, 0, true) {}
    Escritor escritor;
};

EscritorProyectos::EscritorProyectos(const QSqlDatabase& bd, const platform::Reloj& reloj)
    : d(std::make_unique<Impl>(bd, reloj)) {}

EscritorProyectos::~EscritorProyectos() = default;

bool EscritorProyectos::preparar(QString* error) {
    return d->escritor.preparar(error);
}

qint64 EscritorProyectos::escribir(const RegistroEncuesta& registro,
                                   const evaluation::Resultado& resultado,
                                   const ValoresGuardados& valores, QString* error) {
    return d->escritor.escribir(registro, resultado, error, &valores);
}

bool EscritorProyectos::reemplazar(qint64 idProyecto, const RegistroEncuesta& registro,
                                   const evaluation::Resultado& resultado, bool enPrograma,
                                   QString* error) {
    return d->escritor.reemplazar(idProyecto, registro, resultado, enPrograma, error);
}

bool EscritorProyectos::reescribirEvaluacion(qint64 idProyecto,
                                             const evaluation::Resultado& resultado,
                                             const ValoresGuardados& valores, bool enPrograma,
                                             QString* error) {
    return d->escritor.agregarEvaluacion(idProyecto, resultado, valores, enPrograma, error);
}

bool EscritorProyectos::terminar(QString* error) {
    return d->escritor.terminar(error);
}

int EscritorProyectos::tramosNuevos() const {
    return d->escritor.tramos().nuevos();
}

int EscritorProyectos::tramosConocidos() const {
    return d->escritor.tramos().conocidos();
}

ValoresGuardados valoresGuardados(const evaluation::Resultado& r) {
    ValoresGuardados v;
    // Indices and indicators as shown on screen; a value without a text cannot be stored.
    const std::optional<double> indiceGr = planoSimple(r.indiceGr), c2 = planoSimple(r.c2),
                                p = planoSimple(r.p), bna = agrupado(r.bna), bc = plano(r.bc);
    std::optional<double> c3, tir;
    if (r.c3)
        c3 = planoSimple(*r.c3);
    if (r.tir)
        tir = plano(*r.tir);
    const std::pair<const char*, bool> valores[] = {
        {"IGr", indiceGr.has_value()},     {"C2", c2.has_value()},   {"P", p.has_value()},
        {"C3", !r.c3 || c3.has_value()},   {"BNA", bna.has_value()}, {"B/C", bc.has_value()},
        {"TIR", !r.tir || tir.has_value()}};
    for (const auto& [nombre, valido] : valores)
        if (!valido) {
            v.error = QStringLiteral("el resultado de la evaluación no tiene un valor numérico "
                                     "en %1.")
                          .arg(QLatin1String(nombre));
            return v;
        }
    v.cantidades = cantidades(r);
    for (const auto& [columna, valor] : v.cantidades)
        if (!std::isfinite(valor)) {
            v.error =
                QStringLiteral("la cantidad %1 de la evaluación no es un número.").arg(columna);
            return v;
        }
    if (!std::isfinite(r.presupuesto)) {
        v.error = QStringLiteral("el presupuesto de la evaluación no es un número.");
        return v;
    }
    v.indiceGr = *indiceGr;
    v.c1 = double(r.c1);
    v.c2 = *c2;
    v.c3 = c3;
    v.p = *p;
    v.tmda = double(r.tmda);
    v.vp = double(r.vp);
    v.bna = *bna;
    v.bc = *bc;
    v.tir = tir;
    // Rounded just before it is written: Int(Presupuesto + 0.5), held as single.
    v.presupuesto = float(std::floor(double(r.presupuesto) + 0.5));
    return v;
}

double ValoresGuardados::cantidad(const QString& columna) const {
    for (const auto& [nombre, valor] : cantidades)
        if (nombre == columna)
            return valor;
    return 0;
}

Guardado guardarProyecto(const RegistroEncuesta& registro, const evaluation::Resultado& resultado,
                         const platform::Reloj& reloj, const QSqlDatabase& bd) {
    Guardado g;
    if (!db::conectada(bd)) {
        g.error = sinConexion();
        return g;
    }
    qint64 id = 0;
    const QString error = enTransaccion(bd, [&] {
        Escritor escritor(bd, reloj, 1);
        QString e;
        if (escritor.preparar(&e) && (id = escritor.escribir(registro, resultado, &e)) != 0)
            escritor.terminar(&e);
        return e;
    });
    if (!error.isEmpty()) {
        g.error = QStringLiteral("No se guardó el tramo; la base de datos quedó como estaba: %1")
                      .arg(error);
        return g;
    }
    g.idProyecto = id;
    return g;
}

Guardado reemplazarProyecto(qint64 idProyecto, const RegistroEncuesta& registro,
                            const evaluation::Resultado& resultado, const platform::Reloj& reloj,
                            const QSqlDatabase& bd) {
    Guardado g;
    const auto fallo = [idProyecto](const QString& porque) {
        return QStringLiteral("No se corrigió el proyecto N° %1; la base de datos quedó como "
                              "estaba: %2")
            .arg(idProyecto)
            .arg(porque);
    };
    if (!db::conectada(bd)) {
        g.error = fallo(sinConexion());
        return g;
    }
    bool inexistente = false;
    const QString error = enTransaccion(bd, [&] {
        if (const QString e = bloquearProyecto(idProyecto, bd, &inexistente); !e.isEmpty())
            return e;
        // The tick of the programme survives the correction.
        db::Consulta previo(bd, QStringLiteral("SELECT t.idProyecto, MAX(CASE WHEN"
                                               " r.InclProgram = 1 THEN 1 ELSE 0 END)"
                                               " FROM InformacionTerreno t LEFT JOIN"
                                               " ResultProcesam r ON r.idProyecto ="
                                               " t.idProyecto AND r.Seleccionado = 1"
                                               " WHERE t.idProyecto = ? GROUP BY t.idProyecto"));
        if (!previo.ejecutar({idProyecto}))
            return previo.error();
        if (!previo.siguiente()) {
            inexistente = previo.ok();
            return previo.ok() ? proyectoInexistente(idProyecto) : previo.error();
        }
        const bool enPrograma = previo.valor(1).toInt() == 1;
        previo.terminar();
        Escritor escritor(bd, reloj);
        QString e;
        if (escritor.preparar(&e))
            escritor.reemplazar(idProyecto, registro, resultado, enPrograma, &e);
        return e;
    });
    if (!error.isEmpty()) {
        g.error = inexistente ? error : fallo(error);
        return g;
    }
    g.idProyecto = idProyecto;
    return g;
}

GuardadoLote guardarProyectos(const QList<SeccionEvaluada>& secciones, const platform::Reloj& reloj,
                              const QSqlDatabase& bd) {
    GuardadoLote lote;
    if (!db::conectada(bd)) {
        lote.error = sinConexion();
        return lote;
    }
    QList<qint64> ids;
    ids.reserve(secciones.size());
    const QString error = enTransaccion(bd, [&] {
        Escritor escritor(bd, reloj, secciones.size());
        QString e;
        if (!escritor.preparar(&e))
            return e;
        for (qsizetype i = 0; i < secciones.size(); ++i) {
            const qint64 id =
                escritor.escribir(secciones.at(i).registro, secciones.at(i).resultado, &e);
            if (id == 0)
                return QStringLiteral("tramo %1: %2").arg(i + 1).arg(e);
            ids.append(id);
        }
        escritor.terminar(&e);
        return e;
    });
    if (!error.isEmpty()) {
        lote.error =
            QStringLiteral("No se guardó ningún tramo; la base de datos quedó como estaba: %1")
                .arg(error);
        return lote;
    }
    lote.ids = std::move(ids);
    return lote;
}

} // namespace survey
