// An indicator table through the import's check (evaluation::leerTablaIndicadores), which reads
// and checks the whole file and touches no database: a workbook or delimited text.

#include "Comun.h"

#include "evaluation/TablaIndicadores.h"
#include "formats/ListaProblemas.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::iniciarQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
    const QString ruta = fuzz::escribirEntrada(datos, n);
    const evaluation::LecturaIndicadores l = evaluation::leerTablaIndicadores(ruta);
    // The list is capped, the total counted; a table is refused whole or taken whole.
    const qsizetype maximo = formatos::ListaProblemas<QString>::kMaximo;
    if (l.problemas.size() > maximo + 1 ||
        l.totalProblemas < qMin<qint64>(l.problemas.size(), maximo) ||
        l.filas.size() > evaluation::kMaximoFilasIndicadores ||
        (l.totalProblemas > maximo) != (l.problemas.size() == maximo + 1))
        std::abort();
    return 0;
}
