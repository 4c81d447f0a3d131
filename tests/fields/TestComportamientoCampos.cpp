#include "RegistroPruebas.h"

#include "NotacionCampo.h"
#include "fields/ComportamientoCampos.h"

#include <QTest>

using pruebas::desdeNotacion;
using pruebas::notacion;

class TestComportamientoCampos : public QObject {
    Q_OBJECT

private slots:
    void formatearDecimal_data() {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<bool>("entradaDecimal");
        QTest::addColumn<QString>("despues");
        QTest::newRow("primera cifra") << "1|" << false << "1|,0";
        QTest::newRow("cifra ante la coma") << "12|,0" << false << "12|,0";
        QTest::newRow("cuarta cifra agrupa") << "1234|,0" << false << "1.234|,0";
        QTest::newRow("tras la coma") << "12,[0]" << true << "12,[0]";
        QTest::newRow("cifra decimal") << "12,5|" << true << "12,[5]";
        QTest::newRow("decimal borrado") << "12,|" << true << "12[,]";
        QTest::newRow("coma reemplazada") << "123|" << true << "123,[0]";
        QTest::newRow("vacío") << "|" << false << "0|,0";
        QTest::newRow("ilegible") << "abc|" << false << "0|,0";
        QTest::newRow("dos decimales") << "2,75|" << false << "2,[8]";
        QTest::newRow("signo") << "-5|" << false << "0|,0";
    }
    void formatearDecimal() {
        QFETCH(QString, antes);
        QFETCH(bool, entradaDecimal);
        QFETCH(QString, despues);
        fields::EstadoCampo e = desdeNotacion(antes);
        fields::FormatearDecimal(e, entradaDecimal);
        QCOMPARE(notacion(e), despues);
    }

    void formatearEntero_data() {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("despues");
        QTest::newRow("agrupa") << "1234|"
                                << "1.234|";
        QTest::newRow("reagrupa") << "1.2345|"
                                  << "12.345|";
        QTest::newRow("vacío") << "|"
                               << "0|";
        QTest::newRow("ilegible") << "x|"
                                  << "0|";
    }
    void formatearEntero() {
        QFETCH(QString, antes);
        QFETCH(QString, despues);
        fields::EstadoCampo e = desdeNotacion(antes);
        fields::FormatearEntero(e);
        QCOMPARE(notacion(e), despues);
    }

    // One key into each filter: what is left of the key, the field, the flag, and whether the
    // focus moves on.
    void filtros_data() {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("queda");
        QTest::addColumn<QString>("despues");
        QTest::addColumn<bool>("entradaDecimal");
        QTest::addColumn<bool>("salta");
        QTest::newRow("decimal: cifra") << "decimal"
                                        << "12|,0" << 53 << 53 << "12|,0" << false << false;
        QTest::newRow("decimal: coma") << "decimal"
                                       << "12|,0" << 44 << 0 << "12,[0]" << true << false;
        QTest::newRow("decimal: punto") << "decimal"
                                        << "12|,0" << 46 << 0 << "12,[0]" << true << false;
        QTest::newRow("decimal: coma sin texto") << "decimal"
                                                 << "|" << 44 << 0 << "|" << true << false;
        QTest::newRow("decimal: letra") << "decimal"
                                        << "12|,0" << 97 << 0 << "12|,0" << false << false;
        QTest::newRow("decimal: blanco") << "decimal"
                                         << "12|,0" << 32 << 0 << "12|,0" << false << false;
        QTest::newRow("decimal: menos") << "decimal"
                                        << "12|,0" << 45 << 0 << "12|,0" << false << false;
        QTest::newRow("decimal: retroceso") << "decimal"
                                            << "12|,0" << 8 << 8 << "12|,0" << false << false;
        QTest::newRow("decimal: pegar") << "decimal"
                                        << "12|,0" << 22 << 22 << "12|,0" << false << false;
        QTest::newRow("decimal: Enter") << "decimal"
                                        << "12|,0" << 13 << 13 << "12|,0" << false << true;
        QTest::newRow("entero: coma") << "entero"
                                      << "1|" << 44 << 0 << "1|" << false << false;
        QTest::newRow("entero: punto") << "entero"
                                       << "1|" << 46 << 0 << "1|" << false << false;
        QTest::newRow("entero: cifra") << "entero"
                                       << "1|" << 48 << 48 << "1|" << false << false;
        QTest::newRow("entero: Enter") << "entero"
                                       << "1|" << 13 << 13 << "1|" << false << true;
        // Free text shares the list filter: an apostrophe stays an apostrophe.
        QTest::newRow("libre: apóstrofo") << "lista"
                                          << "|" << 39 << 39 << "|" << false << false;
        QTest::newRow("lista: Enter") << "lista"
                                      << "|" << 13 << 13 << "|" << false << true;
        QTest::newRow("lista: letra") << "lista"
                                      << "|" << 97 << 97 << "|" << false << false;
    }
    void filtros() {
        QFETCH(QString, filtro);
        QFETCH(QString, antes);
        QFETCH(int, tecla);
        QFETCH(int, queda);
        QFETCH(QString, despues);
        QFETCH(bool, entradaDecimal);
        QFETCH(bool, salta);
        fields::EstadoCampo e = desdeNotacion(antes);
        char16_t k = char16_t(tecla);
        bool bandera = false;
        bool salto = false;
        if (filtro == QLatin1String("decimal"))
            salto = fields::BloquearTeclas(k, e, bandera);
        else if (filtro == QLatin1String("entero"))
            salto = fields::BloquearTeclasEntero(k);
        else
            salto = fields::SaltarConEnter(k);
        QCOMPARE(int(k), queda);
        QCOMPARE(notacion(e), despues);
        QCOMPARE(bandera, entradaDecimal);
        QCOMPARE(salto, salta);
    }

    void seleccionarTexto() {
        fields::EstadoCampo e = desdeNotacion(QStringLiteral("1.234|,0"));
        fields::SeleccionarTexto(e);
        QCOMPARE(notacion(e), QStringLiteral("[1.234,0]"));
        e = desdeNotacion(QStringLiteral("|"));
        fields::SeleccionarTexto(e);
        QCOMPARE(notacion(e), QStringLiteral("|"));
    }
};

TELPA_PRUEBA(TestComportamientoCampos)
#include "TestComportamientoCampos.moc"
