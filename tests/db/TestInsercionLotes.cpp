#include "RegistroPruebas.h"
#include "ServidorPruebas.h"

#include "db/Consulta.h"
#include "db/InsercionLotes.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Many-row inserts into the file bind through the engine's own interface: every kind of value
// must be stored exactly as the Qt driver stores it through a plain statement.
class TestInsercionLotes : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QSqlDatabase bd_;

    // Storage class and exact text of each row of `tabla`, in order.
    QStringList guardado(const QString& tabla) {
        QStringList filas;
        QSqlQuery q(bd_);
        if (!q.exec(QStringLiteral("SELECT typeof(v), quote(v) FROM %1 ORDER BY n").arg(tabla)))
            return {q.lastError().text()};
        while (q.next())
            filas << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        return filas;
    }

private slots:
    void initTestCase() {
        // The server's rows go as arrays, whatever the run; this is the file's own path.
        if (pruebas::probarPostgres())
            QSKIP("solo el archivo");
        bd_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lotes"));
        bd_.setDatabaseName(dir_.filePath(QStringLiteral("lotes.sqlite")));
        QVERIFY(bd_.open());
    }
    void cleanupTestCase() {
        bd_.close();
        bd_ = {};
        QSqlDatabase::removeDatabase(QStringLiteral("lotes"));
    }

    void comoElControlador_data() {
        QTest::addColumn<QVariant>("valor");
        QTest::newRow("double") << QVariant(0.1 + 0.2);
        QTest::newRow("float, como su texto") << QVariant(0.7f);
        QTest::newRow("int") << QVariant(-42);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("64 bits") << QVariant(qint64(1) << 53);
        QTest::newRow("texto con acentos") << QVariant(QStringLiteral("AVENIDA Ñuñoa 'O'"));
        QTest::newRow("texto vacío") << QVariant(QString(QLatin1String("")));
        QTest::newRow("texto nulo") << QVariant(QString());
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01z", 3));
        QTest::newRow("nulo de número") << QVariant(QMetaType(QMetaType::Double));
        QTest::newRow("fecha") << QVariant(QDate(2026, 12, 13));
        QTest::newRow("fecha inválida") << QVariant(QDate());
        QTest::newRow("fecha y hora") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    }
    void comoElControlador() {
        QFETCH(QVariant, valor);
        QString error;
        for (const char* tabla : {"lotes", "simple"})
            QVERIFY2(db::ejecutar(bd_,
                                  QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (n INTEGER, v)")
                                      .arg(QLatin1String(tabla)),
                                  {}, &error),
                     qPrintable(error));
        QVERIFY(db::ejecutar(bd_, QStringLiteral("DELETE FROM lotes"), {}, &error));
        QVERIFY(db::ejecutar(bd_, QStringLiteral("DELETE FROM simple"), {}, &error));
        // Three rows per statement: two full ones and the rest, each prepared its own way.
        db::InsercionLotes lotes(bd_, QStringLiteral("lotes"),
                                 {QStringLiteral("n"), QStringLiteral("v")}, 3);
        for (int n = 0; n < 7; ++n) {
            QVERIFY2(lotes.agregar({n, valor}, &error), qPrintable(error));
            QVERIFY2(db::ejecutar(bd_, QStringLiteral("INSERT INTO simple (n, v) VALUES (?, ?)"),
                                  {n, valor}, &error),
                     qPrintable(error));
        }
        QVERIFY2(lotes.vaciar(&error), qPrintable(error));
        const QStringList esperado = guardado(QStringLiteral("simple"));
        QCOMPARE(esperado.size(), 7);
        QCOMPARE(guardado(QStringLiteral("lotes")), esperado);
    }

    // A refused row is told by its cause, the engine's words kept, and nothing after it is
    // written.
    void fallaConSuCausa() {
        QString error;
        QVERIFY(db::ejecutar(bd_, QStringLiteral("CREATE TABLE fallas (n INTEGER)"), {}, &error));
        QVERIFY(db::ejecutar(bd_,
                             QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON fallas"
                                            " WHEN NEW.n = 4 BEGIN SELECT RAISE(ABORT,"
                                            " 'disco lleno'); END"),
                             {}, &error));
        db::InsercionLotes lotes(bd_, QStringLiteral("fallas"), {QStringLiteral("n")}, 2);
        bool bien = true;
        for (int n = 0; n < 6 && bien; ++n)
            bien = lotes.agregar({n}, &error);
        QVERIFY(!bien);
        QVERIFY2(error.contains(QStringLiteral("disco lleno")), qPrintable(error));
        QVERIFY(!lotes.vaciar(&error));
        QSqlQuery q(bd_);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM fallas")) && q.next());
        QCOMPARE(q.value(0).toInt(), 4);
    }
};

TELPA_PRUEBA(TestInsercionLotes)
#include "TestInsercionLotes.moc"
