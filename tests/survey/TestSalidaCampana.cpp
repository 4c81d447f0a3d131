/*
 * Tests campana::SalidaCampana, which writes a campaign's text for a target file but replaces that
 * file only on publicar. After abrir, escribir and completar, the target must still hold its
 * earlier bytes. Leaving scope without publicar must leave it untouched and leave no
 * "resultados.csv.*" file beside it. The two helpers read and write whole files through QFile.
 */
#include "RegistroPruebas.h"
#include "SalidaPruebas.h"

#include "survey/SalidaCampana.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives an empty array when the file cannot be opened, so a missing target never matches non-empty
// content.
QByteArray contenido(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool escribirArchivo(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    // Counts a short write as failure, not only a failed open.
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

} // namespace

class TestSalidaCampana : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Until published, the target keeps what it had and nothing is left beside it.
    void nadaAMediasHastaPublicar() {
        const QString destino = dir.filePath(QStringLiteral("resultados.csv"));
        QVERIFY(escribirArchivo(destino, "anterior"));
        QTextStream estandar(stdout);
        {
            campana::SalidaCampana s(pruebas::salida(destino), estandar);
            QVERIFY(s.abrir());
            QVERIFY(s.escribir(QStringLiteral("nuevo;ñ\n")));
            QVERIFY(s.completar());
            // Completing alone must not reach the target.
            QCOMPARE(contenido(destino), QByteArray("anterior"));
        }
        QCOMPARE(contenido(destino), QByteArray("anterior"));
        // Hidden is included so a leftover working file matching the pattern is found even when
        // hidden.
        QCOMPARE(QDir(dir.path())
                     .entryList({QStringLiteral("resultados.csv.*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        {
            campana::SalidaCampana s(pruebas::salida(destino), estandar);
            QVERIFY(s.abrir() && s.escribir(QStringLiteral("nuevo;ñ\n")) && s.completar());
            QVERIFY(s.publicar());
        }
        // The "ñ" checks that the text reaches the file as UTF-8.
        QCOMPARE(contenido(destino), QStringLiteral("nuevo;ñ\n").toUtf8());
        QVERIFY(QFileInfo(destino).permissions() & QFileDevice::ReadOther);
    }
};

TELPA_PRUEBA(TestSalidaCampana)
#include "TestSalidaCampana.moc"
