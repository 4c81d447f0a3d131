// A campaign file of delimited text through the campaign's own check and evaluation, as
// "telpavidu evaluar" runs it without --guardar: the text reader, the header, every row's
// fields, the evaluation of the sound ones. Nothing is written.

#include "Comun.h"

#include "formats/LectorTabla.h"
#include "platform/Reloj.h"
#include "survey/Campana.h"

namespace {

class RelojFijo final : public platform::Reloj {
public:
    QDateTime ahora() const override { return QDateTime(QDate(2026, 12, 12), QTime(10, 0)); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::iniciarQt(argc, argv);
    fuzz::baseEnMemoria();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
    // A zip would go to the workbook reader: the xlsx target's ground.
    if (n >= 2 && datos[0] == 'P' && datos[1] == 'K')
        return -1;
    const QString ruta = fuzz::escribirEntrada(datos, n);
    const RelojFijo reloj;
    campana::Proceso proceso(reloj, fuzz::baseEnMemoria());
    qint64 secciones = 0;
    proceso.alProcesar = [&secciones](const campana::SeccionProcesada& s) {
        if (s.numero <= 0)
            std::abort(); // a section always has its line
        ++secciones;
        return QString();
    };
    if (proceso.iniciar(ruta, false))
        proceso.avanzar();
    const campana::Problemas& p = proceso.problemas();
    if (p.primeros().size() > campana::Problemas::kMaximo || p.total() < p.primeros().size() ||
        secciones > proceso.resumen().secciones)
        std::abort();
    (void)p.lineas();
    return 0;
}
