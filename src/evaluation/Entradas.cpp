#include "evaluation/Entradas.h"

#include "evaluation/Calculos.h"
#include "evaluation/ColumnasEncuesta.h"

#include <cmath>

namespace evaluation {

namespace {

// Doubling a day total must still fit in 32 bits.
constexpr double kMaximoDiario = 1073741823.0;

QString debeSerPositivo(const QString& campo) {
    return QStringLiteral("No se puede evaluar: «%1» debe ser mayor que 0.").arg(campo);
}

} // namespace

QString verificarEntradas(const RegistroEncuesta& r) {
    // Written as !(x > 0) so that a value that is not a number is refused as well.
    if (!(r.largTramo > 0))
        return debeSerPositivo(QStringLiteral("Longitud"));
    if (!(r.anchoTramo > 0))
        return debeSerPositivo(QStringLiteral("Ancho"));
    if (!(r.noPistas > 0))
        return debeSerPositivo(QStringLiteral("Pistas"));
    if (r.hormigon) {
        if (!(r.noLosas > 0))
            return debeSerPositivo(QStringLiteral("N° de losas"));
        if (!(r.anchoLosas > 0))
            return debeSerPositivo(QStringLiteral("Ancho de losas"));
        if (!(r.largoLosas > 0))
            return debeSerPositivo(QStringLiteral("Largo de losas"));
    }
    // More than the whole surface cannot fail; the indices would be out of their range.
    if (const double total = totalFallas(r.baches, r.grietas, r.desprendim);
        !r.hormigon && totalFallasExcede(total))
        return QStringLiteral("No se puede evaluar: el «% Total» de fallas (%1) excede el 100% "
                              "del pavimento.")
            .arg(total);
    for (double conteo :
         {r.vlFp, r.buFp, r.c2eFp, r.cMas2eFp, r.vlPp, r.buPp, r.c2ePp, r.cMas2ePp}) {
        if (!(conteo >= 0))
            return QStringLiteral(
                "No se puede evaluar: los conteos de tránsito no pueden ser negativos.");
    }
    // Trucks of more than two axles weigh 4.75 in the heavy total, which can thus outgrow the
    // total of all vehicles: both must fit.
    if (!(totalDiario(r) <= kMaximoDiario && totalDiarioPesados(r) <= kMaximoDiario))
        return QStringLiteral("No se puede evaluar: el tránsito diario del tramo es demasiado "
                              "alto. Revise los conteos de tránsito.");
    return {};
}

QStringList faltaParaEvaluar(const RegistroEncuesta& r) {
    QStringList falta;
    const auto positivo = [&](double valor, const char* campo) {
        if (!(valor > 0))
            falta << QString::fromUtf8(campo);
    };
    positivo(r.largTramo, "Longitud");
    positivo(r.anchoTramo, "Ancho");
    positivo(r.noPistas, "Pistas");
    if (r.hormigon) {
        positivo(r.noLosas, "N° de losas");
        positivo(r.anchoLosas, "Ancho de losas");
        positivo(r.largoLosas, "Largo de losas");
    } else if (totalFallasExcede(totalFallas(r.baches, r.grietas, r.desprendim))) {
        falta << QStringLiteral("un «% Total» de fallas de 100% o menos");
    }
    return falta;
}

QString verificarIdentificacion(const RegistroEncuesta& r) {
    for (const ColumnaEncuesta& c : columnasEncuesta())
        if (c.tipo == TipoColumna::Texto && c.obligatoria &&
            c.acceso.guardado(r).toString().trimmed().isEmpty())
            return QStringLiteral("No se puede guardar: falta «%1».").arg(c.titulo);
    return {};
}

bool sinTransito(const RegistroEncuesta& r) {
    for (double conteo : {r.vlFp, r.buFp, r.c2eFp, r.cMas2eFp, r.vlPp, r.buPp, r.c2ePp, r.cMas2ePp})
        if (conteo != 0)
            return false;
    return true;
}

bool anchoLosasCorresponde(double noLosas, double anchoLosas, double anchoTramo) {
    const double producto = noLosas * anchoLosas;
    if (producto == anchoTramo)
        return true;
    return !(static_cast<float>(std::fabs(producto - anchoTramo)) > 0.1f);
}

bool numeroLosasDudoso(double noLosas) {
    return noLosas > 5;
}

double totalFallas(double baches, double grietas, double desprendim) {
    return baches + grietas + desprendim;
}

bool totalFallasExcede(double total) {
    return total > 100;
}

void conservarCantidadesDelOtroPavimento(Cantidades& c, bool hormigon, const Cantidades& antes) {
    if (hormigon) {
        c.selloSuperf = antes.selloSuperf;
        c.recapado = antes.recapado;
        c.bacheo = antes.bacheo;
        c.repavAsf = antes.repavAsf;
    } else {
        c.selloJuntBasica = antes.selloJuntBasica;
        c.selloJuntIntermedia = antes.selloJuntIntermedia;
        c.reemplLosas = antes.reemplLosas;
        c.repavHCV = antes.repavHCV;
    }
}

} // namespace evaluation
