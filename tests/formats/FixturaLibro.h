#pragma once

#include "LectorXlsx.h"
#include "SalidaPruebas.h"

#include "formats/Libro.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

// What the workbook tests share: the odd workbook Rara.xlsx and a folder to save into.
namespace pruebas::libro {

inline QString fuente(const QString& relativa) {
    return QStringLiteral(TELPA_DIR_FUENTES "/") + relativa;
}
inline const QString kRara = fuente(QStringLiteral("tests/formats/datos/Rara.xlsx"));
inline const std::string kHoja1Rara = "xl/worksheets/sheet2.xml";
inline const std::string kResumenRara = "xl/worksheets/sheet1.xml";

// The text of a defined name of the workbook.
inline QString nombre(const pruebas::LectorXlsx& x, const char* n) {
    const std::string q = "//definedName[@name='" + std::string(n) + "']";
    return QString::fromUtf8(x.xml("xl/workbook.xml").select_node(q.c_str()).node().text().get());
}

inline QByteArray huella(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

class FixturaLibro : public QObject {
protected:
    QTemporaryDir dir;

    // Opens Rara.xlsx, lets `llenar` work on it, saves it and returns the saved path.
    template <typename F> QString guardarRara(const QString& nombre, F llenar) {
        formatos::Libro libro;
        if (!libro.abrir(kRara))
            return {};
        llenar(libro);
        const QString salida = dir.filePath(nombre);
        return libro.guardarComo(pruebas::salida(salida)) ? salida : QString();
    }
};

} // namespace pruebas::libro
