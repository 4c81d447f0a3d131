/*
 * Checks and reads the entries of a ZIP workbook package through libzip, refusing whatever exceeds
 * fixed bounds. revisarEntradas looks at the package's whole directory. leerEntera inflates one
 * entry completely. medirXml prices a part's parse from its raw bytes, and megas formats the
 * limits named in refusal messages.
 */
#include "formats/libro/Lectura.h"

#include "formats/ListaProblemas.h"

#include <QSet>

#include <zip.h>

#include <algorithm>
#include <cstring>

namespace formatos::libro {

QString revisarEntradas(zip_t* z) {
    const zip_int64_t n = zip_get_num_entries(z, 0);
    // The count is checked before the set is sized by it, so the reserve below stays bounded.
    if (n > kMaximoEntradas)
        return QStringLiteral("el paquete tiene más de %1 partes; el máximo es %1")
            .arg(cantidad(kMaximoEntradas));
    QSet<QByteArray> vistos;
    vistos.reserve(qsizetype(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* nombre = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        // An entry whose name libzip cannot give is skipped rather than compared.
        if (!nombre)
            continue;
        // As ZIP_FL_NOCASE compares: ASCII letters without regard to case.
        const QByteArray clave = QByteArray(nombre).toLower();
        // The name quoted in the message comes from the file, so it is cut to 200 characters.
        if (vistos.contains(clave))
            return QStringLiteral("el paquete tiene dos partes llamadas «%1»: el archivo está "
                                  "dañado o fue alterado")
                .arg(QString::fromUtf8(nombre).left(200));
        vistos.insert(clave);
    }
    return {};
}

bool leerEntera(zip_t* z, std::uint64_t indice, std::uint64_t maximo, std::string& datos,
                QString& motivo) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, indice, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        motivo = QStringLiteral("no se puede leer");
        return false;
    }
    if (st.size > maximo) {
        motivo = QStringLiteral("mide más de %1 sin comprimir; el máximo es %1").arg(megas(maximo));
        return false;
    }
    zip_file_t* f = zip_fopen_index(z, indice, 0);
    if (!f) {
        motivo = QStringLiteral("no se puede descomprimir");
        return false;
    }
    // The claimed size was already held to `maximo`. An empty entry reads nothing here but still
    // goes through the end-of-stream read.
    datos.resize(st.size);
    zip_int64_t n = st.size ? zip_fread(f, datos.data(), st.size) : 0;
    // One byte more reaches the end of the stream, where libzip checks its length and checksum.
    char mas = 0;
    // resto must be 0 (end of stream): 1 means the stream runs past its claimed size, and -1 marks
    // a read error or a short first read.
    const zip_int64_t resto = n == zip_int64_t(st.size) ? zip_fread(f, &mas, 1) : -1;
    zip_fclose(f);
    if (n != zip_int64_t(st.size) || resto != 0) {
        datos.clear();
        motivo = QStringLiteral("no se puede descomprimir");
        return false;
    }
    return true;
}

MedidaXml medirXml(const char* datos, std::size_t n) {
    std::size_t etiquetas = 0;
    std::size_t atributos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        etiquetas += datos[i] == '<';
        atributos += datos[i] == '=';
    }
    // Example: 1000 bytes holding 50 '<' and 20 '=' give 2000 + 6400 + 800 = 9200 bytes.
    return {etiquetas, 2 * n + 2 * 64 * etiquetas + 40 * atributos};
}

QString megas(std::uint64_t bytes) {
    // Rounded down to whole MiB: 32 MiB shows "32 MB", 1.5 MiB shows "1 MB".
    return QStringLiteral("%1 MB").arg(cantidad(qint64(bytes / (1024u * 1024u))));
}

} // namespace formatos::libro
