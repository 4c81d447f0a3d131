#include "BaseTemporal.h"
#include "RegistroPruebas.h"

#include "evaluation/ColumnasEncuesta.h"
#include "survey/Campana.h"

#include <QTest>

namespace {

// The survey columns in table order; the cells below follow it.
const QByteArray kCabecera = evaluation::nombresColumnasEncuesta().join(QLatin1Char(';')).toUtf8();

// A valid concrete line; `cambio` replaces one column's cell.
QByteArray lineaHormigon(const QByteArray& columna = {}, const QByteArray& valor = {}) {
    QList<QByteArray> celdas{"13120",
                             "",
                             "av. irarrázaval",
                             "ÚNICA",
                             "los leones",
                             "pedro de valdivia",
                             "1.250,5",
                             "7,0",
                             "2",
                             "HORMIGÓN",
                             "REGULAR",
                             "3",
                             "2",
                             "2",
                             "3,5",
                             "4,0",
                             "MALO",
                             "0",
                             "0",
                             "0",
                             "5,1 a 10 mm",
                             "3 Medianamente Rugoso",
                             "1.200",
                             "30",
                             "10",
                             "5",
                             "1.500",
                             "40",
                             "12",
                             "6",
                             "Si"};
    const QList<QByteArray> nombres = kCabecera.split(';');
    if (!columna.isEmpty())
        celdas[nombres.indexOf(columna)] = valor;
    return celdas.join(';');
}

} // namespace

class TestCampana : public QObject {
    Q_OBJECT

    BaseTemporal* base = nullptr;

private slots:
    void initTestCase() { base = new BaseTemporal; }
    void cleanupTestCase() { delete base; }

    void leeUnArchivoDeHojaDeCalculo() {
        // BOM, CRLF, columns in another order, quotes around a field with the separator.
        QList<QByteArray> nombres = kCabecera.split(';');
        QList<QByteArray> celdas = lineaHormigon().split(';');
        std::swap(nombres[0], nombres[30]);
        std::swap(celdas[0], celdas[30]);
        celdas[2] = "\"av. o'higgins; poniente\"";
        const QByteArray asfalto = lineaHormigon("TipoPav", "asfalto")
                                       .replace("HORMIGÓN", "asfalto")
                                       .replace("5,1 a 10 mm", "> 25 MM")
                                       .replace("3 Medianamente Rugoso", "2 algo rugoso");
        QList<QByteArray> celdasAsf = asfalto.split(';');
        std::swap(celdasAsf[0], celdasAsf[30]);
        const QByteArray archivo = "\xEF\xBB\xBF" + nombres.join(';') + "\r\n" + celdas.join(';') +
                                   "\r\n" + celdasAsf.join(';') + "\r\n\r\n";

        const campana::Lectura l = campana::leer(archivo, base->bd());
        QVERIFY2(l.problemas.isEmpty(), qPrintable(l.problemas.value(0).texto()));
        QCOMPARE(l.secciones.size(), 2);
        const RegistroEncuesta& h = l.secciones.at(0).registro;
        QCOMPARE(l.secciones.at(0).linea, 2);
        QCOMPARE(h.idOficial, QStringLiteral("13120"));
        QCOMPARE(h.calleCalz, QStringLiteral("AV. O\"HIGGINS; PONIENTE"));
        QCOMPARE(h.inicioTramo, QStringLiteral("LOS LEONES"));
        QCOMPARE(h.largTramo, 1250.5);
        QCOMPARE(h.vlPp, 1500.0);
        QVERIFY(h.hormigon);
        QVERIFY(h.locColect);
        QCOMPARE(h.claseRugosidad, quint8(3));
        const RegistroEncuesta& a = l.secciones.at(1).registro;
        QVERIFY(!a.hormigon);
        QCOMPARE(a.ahuellam, QStringLiteral("> 25 mm"));
        QCOMPARE(a.coefAhuellamiento, 3.0f);
        QCOMPARE(a.rugosidad, QStringLiteral("2 Algo Rugoso"));
        QCOMPARE(a.claseRugosidad, quint8(2));
    }

    void rechazaCeldasInvalidas_data() {
        QTest::addColumn<QByteArray>("columna");
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("comuna") << QByteArray("idOficial") << QByteArray("99999")
                                << "no es el código";
        QTest::newRow("dos decimales")
            << QByteArray("AnchoTramo") << QByteArray("7,25") << "más de un decimal";
        QTest::newRow("cero") << QByteArray("LargTramo") << QByteArray("0,0") << "no se acepta 0";
        QTest::newRow("entero con coma") << QByteArray("VLfp") << QByteArray("12,5") << "entero";
        QTest::newRow("negativo") << QByteArray("BUpp") << QByteArray("-3") << "no es un número";
        QTest::newRow("miles mal puestos")
            << QByteArray("VLpp") << QByteArray("1.50") << "no es un número";
        QTest::newRow("vacío") << QByteArray("NoLosas") << QByteArray("") << "falta el valor";
        QTest::newRow("lista") << QByteArray("baches") << QByteArray("7") << "no es una entrada";
        QTest::newRow("pistas") << QByteArray("NoPistas") << QByteArray("6") << "no es una entrada";
        QTest::newRow("pavimento")
            << QByteArray("TipoPav") << QByteArray("ADOQUÍN") << "HORMIGÓN o ASFALTO";
        QTest::newRow("losas de hormigón")
            << QByteArray("LargoLosas") << QByteArray("0") << "hormigón";
        QTest::newRow("loc colect") << QByteArray("LocColect") << QByteArray("Quizás") << "Si o No";
    }
    void rechazaCeldasInvalidas() {
        QFETCH(QByteArray, columna);
        QFETCH(QByteArray, valor);
        QFETCH(QString, motivo);
        const campana::Lectura l = campana::leer(
            kCabecera + "\n" + lineaHormigon() + "\n" + lineaHormigon(columna, valor), base->bd());
        QCOMPARE(l.problemas.size(), 1);
        const campana::Problema& p = l.problemas.first();
        QCOMPARE(p.linea, 3);
        QCOMPARE(p.columna, QString::fromUtf8(columna));
        QVERIFY2(p.motivo.contains(motivo), qPrintable(p.motivo));
        QVERIFY(p.texto().startsWith(QStringLiteral("línea 3, columna %1: ").arg(p.columna)));
        QCOMPARE(l.secciones.size(), 1);
    }

    void cabeceraIncompleta() {
        const campana::Lectura l =
            campana::leer(QByteArray(kCabecera).replace(";Rugosidad", "") + "\n", base->bd());
        QCOMPARE(l.problemas.size(), 1);
        QCOMPARE(l.problemas.first().texto(),
                 QStringLiteral("línea 1, columna Rugosidad: falta la columna"));
    }

    void lineasEntreComillas() {
        QCOMPARE(campana::dividirLinea(QStringLiteral("a;\"b;c\";\"d \"\"e\"\"\";")),
                 QStringList({"a", "b;c", "d \"e\"", ""}));
        QCOMPARE(campana::unirLinea({"a", "b;c", "d \"e\""}),
                 QStringLiteral("a;\"b;c\";\"d \"\"e\"\"\""));
    }
};

TELPA_PRUEBA(TestCampana)
#include "TestCampana.moc"
