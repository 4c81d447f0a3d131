/*
 * Tests db::copiarBase between a file database and a PostgreSQL one. A file is filled with awkward
 * values, copied to an empty server database and back into a fresh file, and every schema table is
 * compared row by row after each copy. Other tests check that a destination holding projects is
 * refused unless replacement is asked for, that a very large server table arrives whole, and that
 * a copy failing on its last table leaves the destination as it was. Setup helpers stop the run
 * with qFatal on any failure, and cleanup closes all three connection names after each test so the
 * next one can reuse them.
 */
#include "RegistroPruebas.h"
#include "ServidorPruebas.h"

#include "db/BaseDatos.h"
#include "db/Consulta.h"
#include "db/CopiaBase.h"
#include "db/Dialecto.h"
#include "db/Esquema.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kArchivo = QStringLiteral("copia-archivo");
const QString kServidor = QStringLiteral("copia-servidor");
const QString kVuelta = QStringLiteral("copia-vuelta");

// Opens or creates the database through abrirBaseDatos under the given name, then fetches that
// registered connection without asking Qt to open it again.
QSqlDatabase abrir(const QString& ruta, const QString& conexion) {
    const db::Apertura a = db::abrirBaseDatos(ruta, conexion);
    if (!a.ok)
        qFatal("%s", qUtf8Printable(a.error));
    return QSqlDatabase::database(conexion, false);
}

void ejecutar(const QSqlDatabase& bd, const QString& sentencia, const QVariantList& valores = {}) {
    QString error;
    if (!db::ejecutar(bd, sentencia, valores, &error))
        qFatal("%s: %s", qUtf8Printable(sentencia), qUtf8Printable(error));
}

// Every row of a table as text, booleans as 0/1 and numbers in full, sorted: equal for equal
// contents whatever the engine.
QStringList filas(const QSqlDatabase& bd, const QString& tabla) {
    // The table name is quoted so the mixed-case names of the schema reach the engine as written.
    db::Consulta c(bd, QStringLiteral("SELECT * FROM \"%1\"").arg(tabla));
    QStringList r;
    if (c.ejecutar())
        while (c.siguiente()) {
            QStringList celdas;
            for (int i = 0; i < c.columnas(); ++i) {
                const QVariant v = c.valor(i);
                if (v.isNull())
                    celdas << QStringLiteral("NULL");
                else if (v.metaType().id() == QMetaType::QString)
                    celdas << QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
                else
                    celdas << QString::number(v.toDouble(), 'g', 17);
            }
            r << celdas.join(QLatin1Char('|'));
        }
    // A failed query stops the run instead of letting two empty lists compare equal.
    if (!c.ok())
        qFatal("%s", qUtf8Printable(c.error()));
    // Sorting removes any dependence on the order in which each engine returns rows.
    r.sort();
    return r;
}

void comparar(const QSqlDatabase& a, const QSqlDatabase& b) {
    for (const QString& tabla : db::tablasDeclaradas(db::sentenciasEsquema())) {
        const QStringList fa = filas(a, tabla), fb = filas(b, tabla);
        // The source must have projects, or two empty copies would pass trivially.
        QVERIFY2(!fa.isEmpty() || tabla != QLatin1String("InformacionTerreno"), "sin proyectos");
        if (fa != fb) {
            // Only the first differing position is reported. value(i) gives an empty string past
            // the end, so a missing row shows up against «».
            for (qsizetype i = 0; i < std::max(fa.size(), fb.size()); ++i)
                if (fa.value(i) != fb.value(i))
                    QFAIL(qPrintable(
                        QStringLiteral("%1: «%2» ≠ «%3»").arg(tabla, fa.value(i), fb.value(i))));
        }
    }
}

// Three projects with a gap in their numbers, nulls, booleans, an apostrophe, doubles that
// have no short decimal form, and an indicator row the seed does not have, with awkward texts.
void llenar(const QSqlDatabase& bd) {
    // The four projects get the numbers 1 to 4, which the DELETE below relies on.
    for (int i = 1; i <= 4; ++i)
        ejecutar(bd,
                 QStringLiteral("INSERT INTO InformacionTerreno (idOficial, CalleCalz, LargTramo,"
                                " \"C+2Efp\", \"C+2Epp\", baches, LocColect) VALUES (?, ?, ?, ?,"
                                " ?, ?, ?)"),
                 {QStringLiteral("13101"), QStringLiteral("AV. O'HIGGINS %1").arg(i), 0.1 + 0.2 * i,
                  i * 1e-7, QVariant(QMetaType(QMetaType::Double)), i, i % 2 == 0});
    // Leaves projects 1, 3 and 4, so a copy that renumbered them would differ in every child
    // table.
    ejecutar(bd, QStringLiteral("DELETE FROM InformacionTerreno WHERE idProyecto = 2"));
    for (int id : {1, 3, 4}) {
        ejecutar(bd,
                 QStringLiteral("INSERT INTO InformacionProcesada (idProyecto, P, C3, CasoTipo)"
                                " VALUES (?, ?, ?, ?)"),
                 {id, 2.0 / 3, QVariant(QMetaType(QMetaType::Double)), QStringLiteral("A1B2")});
        ejecutar(
            bd,
            QStringLiteral("INSERT INTO ResultProcesam (idProyecto, BC, TIR, Presupuesto,"
                           " Seleccionado, InclProgram) VALUES (?, ?, ?, ?, ?, ?)"),
            {id, 1.0 / id, QVariant(QMetaType(QMetaType::Double)), 1234.0 * id, true, id == 3});
    }
    // A text with what an array's text quotes or escapes, and an empty one (not a null).
    ejecutar(bd,
             QStringLiteral("INSERT INTO IndicesModificados (NomPolitica, idCasoTipico, BNA, BC,"
                            " IdenticoCT, AnoPolitica) VALUES (?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("BÁSICA"), QStringLiteral("ZZZZ1"), 1e300, -0.0,
              QStringLiteral("\"{1,2}\", \\ NULL"), QStringLiteral("")});
}

// Returns -1 when the count cannot be read, so a failed query never looks like an empty table.
qint64 contar(const QSqlDatabase& bd) {
    db::Consulta c(bd, QStringLiteral("SELECT COUNT(*) FROM InformacionTerreno"));
    return c.ejecutar() && c.siguiente() ? c.valor(0).toLongLong() : -1;
}

} // namespace

class TestCopiaBase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Needs both engines at once: it runs in the server's registration only.
        if (!pruebas::probarPostgres())
            QSKIP("la copia entre motores se prueba en la ejecución con PostgreSQL");
    }

    void cleanup() {
        for (const QString& c : {kArchivo, kServidor, kVuelta})
            db::cerrarBaseDatos(c);
    }

    void idaYVueltaDejaLasTablasIguales() {
        QTemporaryDir dir;
        pruebas::BasePostgresVacia servidor;
        const QSqlDatabase archivo = abrir(dir.filePath(QStringLiteral("comuna.sqlite")), kArchivo);
        llenar(archivo);
        const QSqlDatabase pg = abrir(servidor.url, kServidor);

        // false means no replacement; the destination is empty, so the copy is accepted.
        db::ResultadoCopia ida = db::copiarBase(archivo, pg, false);
        QVERIFY2(ida.ok, qPrintable(ida.error));
        // Three, not four: project 2 was deleted while filling.
        QCOMPARE(ida.proyectos, 3);
        comparar(archivo, pg);

        const QSqlDatabase vuelta = abrir(dir.filePath(QStringLiteral("vuelta.sqlite")), kVuelta);
        // Copying back into a second file and comparing with the first shows that the conversions
        // of each direction undo each other.
        const db::ResultadoCopia regreso = db::copiarBase(pg, vuelta, false);
        QVERIFY2(regreso.ok, qPrintable(regreso.error));
        comparar(archivo, vuelta);

        // The server's next project number follows the highest copied one.
        db::Consulta nuevo(pg, QStringLiteral("INSERT INTO InformacionTerreno (idOficial) VALUES"
                                              " ('13101') RETURNING idProyecto"));
        QVERIFY(nuevo.ejecutar() && nuevo.siguiente());
        // The highest copied number is 4, so the server's sequence must have moved past the copied
        // numbers and give 5.
        QCOMPARE(nuevo.valor(0).toLongLong(), 5);
    }

    void destinoConProyectosSoloConReemplazar() {
        QTemporaryDir dir;
        pruebas::BasePostgresVacia servidor;
        const QSqlDatabase archivo = abrir(dir.filePath(QStringLiteral("comuna.sqlite")), kArchivo);
        llenar(archivo);
        const QSqlDatabase pg = abrir(servidor.url, kServidor);
        ejecutar(pg, QStringLiteral("INSERT INTO InformacionTerreno (idOficial) VALUES ('05101')"));

        // The single project on the server makes a copy without replacement fail. The count below
        // shows nothing was written.
        const db::ResultadoCopia rechazada = db::copiarBase(archivo, pg, false);
        QVERIFY(!rechazada.ok);
        QVERIFY(rechazada.rechazada);
        QVERIFY2(rechazada.error.contains(QLatin1String("--reemplazar")),
                 qPrintable(rechazada.error));
        QCOMPARE(contar(pg), 1);

        // With replacement, the server's own project is gone and only the source's rows remain.
        const db::ResultadoCopia reemplazo = db::copiarBase(archivo, pg, true);
        QVERIFY2(reemplazo.ok, qPrintable(reemplazo.error));
        comparar(archivo, pg);
    }

    // A table of more rows than one page of the server's cursor comes whole, no row twice.
    void tablaDeVariasPaginas() {
        QTemporaryDir dir;
        pruebas::BasePostgresVacia servidor;
        const QSqlDatabase pg = abrir(servidor.url, kServidor);
        // Filled straight on the server, which is the source here.
        llenar(pg);
        // Server SQL: the file's run skips this class.
        ejecutar(pg, QStringLiteral("INSERT INTO IndicesModificados (NomPolitica, idCasoTipico,"
                                    " BNA) SELECT 'PRUEBA', 'K' || g, g"
                                    " FROM generate_series(1, 10001) AS g"));
        const QSqlDatabase archivo = abrir(dir.filePath(QStringLiteral("vuelta.sqlite")), kArchivo);
        const db::ResultadoCopia r = db::copiarBase(pg, archivo, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        comparar(pg, archivo);
    }

    // A copy that fails half-way leaves the destination as it was.
    void copiaFallidaNoDejaNada() {
        QTemporaryDir dir;
        pruebas::BasePostgresVacia servidor;
        const QSqlDatabase pg = abrir(servidor.url, kServidor);
        llenar(pg);
        const QSqlDatabase archivo = abrir(dir.filePath(QStringLiteral("comuna.sqlite")), kArchivo);
        // The last table to copy refuses its rows, after the others were replaced.
        ejecutar(archivo, QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON ResultProcesam"
                                         " BEGIN SELECT RAISE(ABORT, 'falla inyectada'); END"));
        // Comunas is already filled in the new file; its rows are kept to check they survive the
        // failed replacement.
        const QStringList antes = filas(archivo, QStringLiteral("Comunas"));
        const db::ResultadoCopia r = db::copiarBase(pg, archivo, true);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QLatin1String("ResultProcesam")), qPrintable(r.error));
        // Both Comunas and the still-empty InformacionTerreno must be as they were, so every table
        // replaced before the failure was undone.
        QCOMPARE(filas(archivo, QStringLiteral("Comunas")), antes);
        QCOMPARE(contar(archivo), 0);
    }
};

TELPA_PRUEBA(TestCopiaBase)
#include "TestCopiaBase.moc"
