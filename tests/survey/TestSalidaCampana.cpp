#include "RegistroPruebas.h"

#include "survey/SalidaCampana.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

QByteArray contenido(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool escribirArchivo(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

} // namespace

class TestSalidaCampana : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString base, campana;

private slots:
    void initTestCase() {
        base = dir.filePath(QStringLiteral("datos/casos.sqlite"));
        campana = dir.filePath(QStringLiteral("campana.csv"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("datos")));
        QVERIFY(escribirArchivo(base, "base"));
        QVERIFY(escribirArchivo(campana, "campana"));
        QVERIFY(QFile::link(base, dir.filePath(QStringLiteral("enlace.sqlite"))));
        QVERIFY(::link(QFile::encodeName(campana).constData(),
                       QFile::encodeName(dir.filePath(QStringLiteral("duro.csv"))).constData()) ==
                0);
    }

    void rechazos_data() {
        QTest::addColumn<QString>("salida");
        QTest::addColumn<QString>("motivo"); // empty: accepted
        QTest::newRow("la base") << "datos/casos.sqlite"
                                 << "base de datos de casos";
        QTest::newRow("la base por otro camino") << "datos/../datos/./casos.sqlite"
                                                 << "base de datos de casos";
        QTest::newRow("la base por un enlace") << "enlace.sqlite"
                                               << "base de datos de casos";
        QTest::newRow("su registro de escritura, aún sin crear") << "datos/casos.sqlite-wal"
                                                                 << "archivo de trabajo";
        QTest::newRow("su memoria compartida") << "datos/casos.sqlite-shm"
                                               << "archivo de trabajo";
        QTest::newRow("la campaña") << "campana.csv"
                                    << "archivo de campaña";
        QTest::newRow("la campaña por un enlace duro") << "duro.csv"
                                                       << "archivo de campaña";
        QTest::newRow("otro archivo") << "resultados.csv"
                                      << "";
        QTest::newRow("salida estándar") << ""
                                         << "";
    }

    void rechazos() {
        QFETCH(QString, salida);
        QFETCH(QString, motivo);
        const QString ruta = salida.isEmpty() ? QString() : dir.filePath(salida);
        const QString rechazo = campana::rechazoSalida(ruta, campana, base);
        if (motivo.isEmpty())
            QCOMPARE(rechazo, QString());
        else
            QVERIFY2(rechazo.contains(motivo), qPrintable(rechazo));
    }

    // Until published, the target keeps what it had and nothing is left beside it.
    void nadaAMediasHastaPublicar() {
        const QString destino = dir.filePath(QStringLiteral("resultados.csv"));
        QVERIFY(escribirArchivo(destino, "anterior"));
        QTextStream estandar(stdout);
        {
            campana::SalidaCampana s(destino, estandar);
            QVERIFY(s.abrir());
            QVERIFY(s.escribir(QStringLiteral("nuevo;ñ\n")));
            QVERIFY(s.completar());
            QCOMPARE(contenido(destino), QByteArray("anterior"));
        }
        QCOMPARE(contenido(destino), QByteArray("anterior"));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("resultados.csv.*")}), QStringList());
        {
            campana::SalidaCampana s(destino, estandar);
            QVERIFY(s.abrir() && s.escribir(QStringLiteral("nuevo;ñ\n")) && s.completar());
            QVERIFY(s.publicar());
        }
        QCOMPARE(contenido(destino), QStringLiteral("nuevo;ñ\n").toUtf8());
        QVERIFY(QFileInfo(destino).permissions() & QFileDevice::ReadOther);
    }
};

TELPA_PRUEBA(TestSalidaCampana)
#include "TestSalidaCampana.moc"
