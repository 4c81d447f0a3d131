/*
 * Checks that db::explicar turns an engine error into exactly two lines. The first line names the
 * cause, found from the native error code or, when the code is empty, from the engine's text. The
 * second line repeats that text unchanged after "Detalle técnico: ". Each data row pairs a code
 * and a text with a word the first line must contain.
 */
#include "RegistroPruebas.h"

#include "db/Causas.h"

#include <QTest>

// The engine's errors as the user reads them: the cause in Spanish, its words as a detail.
class TestCausas : public QObject {
    Q_OBJECT

private slots:
    void explicar_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("causa");
        QTest::newRow("ocupada") << "5"
                                 << "database is locked"
                                 << "otro programa";
        // An extended code must lead to the same cause as its primary code, so the cause cannot
        // come from an exact match on the whole code.
        QTest::newRow("ocupada, código extendido") << "517"
                                                   << "database is locked"
                                                   << "otro programa";
        // With no code, the cause must be found in the text, which here has more words after the
        // engine's message.
        QTest::newRow("sin código, por el texto") << ""
                                                  << "database is locked Unable to fetch row"
                                                  << "otro programa";
        QTest::newRow("disco lleno") << "13"
                                     << "database or disk is full"
                                     << "espacio";
        QTest::newRow("solo lectura") << "8"
                                      << "attempt to write a readonly database"
                                      << "solo lectura";
        QTest::newRow("dañada") << "11"
                                << "database disk image is malformed"
                                << "dañado";
    }
    void explicar() {
        QFETCH(QString, codigo);
        QFETCH(QString, texto);
        QFETCH(QString, causa);
        // The driver text is left empty, so the detail can only come from the database text. The
        // code goes in as the native error code.
        const QString e =
            db::explicar(QSqlError(QString(), texto, QSqlError::StatementError, codigo));
        const QStringList lineas = e.split(QLatin1Char('\n'));
        QCOMPARE(lineas.size(), 2);
        QVERIFY2(lineas.first().contains(causa), qPrintable(e));
        // The detail line must carry the engine's words exactly, untranslated.
        QCOMPARE(lineas.last(), QStringLiteral("Detalle técnico: ") + texto);
    }
};

TELPA_PRUEBA(TestCausas)
#include "TestCausas.moc"
