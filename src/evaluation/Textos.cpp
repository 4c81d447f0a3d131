/*
 * Turns an evaluation result into label captions: textosResultado formats each figure as grouped
 * or plain text and passes the pavement, policy, quantities and budget to textosCantidades, which
 * picks per pavement and policy which quantity fills each label.
 */
#include "evaluation/Textos.h"

#include "fields/TextoNumero.h"

namespace evaluation {

namespace {

QString ml(double cantidad) {
    return fields::textoAgrupado(cantidad) + QStringLiteral(" ml");
}
QString m2(double cantidad) {
    return fields::textoAgrupado(cantidad) + QStringLiteral(" m2");
}

} // namespace

TextosCantidades textosCantidades(bool hormigon, const QString& nomPolitica, const Cantidades& c,
                                  float presupuesto) {
    TextosCantidades t;
    const bool basica = nomPolitica == kPoliticaBasica;
    const bool intermedia = nomPolitica == kPoliticaIntermedia;
    const bool repavimentacion = nomPolitica == kPoliticaRepavimentacion;
    if (hormigon) {
        // A policy name other than the three named shows "0 ml" or "0 m2" in every label.
        t.sjgr = basica ? ml(c.selloJuntBasica) : intermedia ? ml(c.selloJuntIntermedia) : ml(0);
        t.rpl = intermedia ? m2(c.reemplLosas) : m2(0);
        t.rePavCap = repavimentacion ? m2(c.repavHCV) : m2(0);
    } else {
        t.sjgr = basica ? m2(c.selloSuperf) : m2(0);
        t.rpl = intermedia ? m2(c.recapado) : m2(0);
        // Patching is shown for both the basic and the intermediate policy, not only one.
        t.rePavCap = basica || intermedia ? m2(c.bacheo) : m2(0);
        // Only asphalt sets repavAsf; for concrete it stays empty.
        t.repavAsf = repavimentacion ? m2(c.repavAsf) : m2(0);
    }
    t.presup = QStringLiteral("UF  ") + fields::textoAgrupado(double(presupuesto));
    return t;
}

TextosResultado textosResultado(const Resultado& r) {
    TextosResultado t;
    t.igr = fields::textoPlanoSimple(r.indiceGr);
    t.c1 = fields::textoPlano(r.c1);
    t.c2 = fields::textoPlanoSimple(r.c2);
    // An absent c3 leaves an empty caption.
    t.c3 = r.c3 ? fields::textoPlanoSimple(*r.c3) : QString();
    t.p = fields::textoPlanoSimple(r.p);
    t.tmda = fields::textoAgrupado(r.tmda);
    t.vp = fields::textoAgrupado(r.vp);
    t.casoTipo = r.casoTipo;
    t.polSugerida = r.polSugerida;
    t.politica = r.referidoPol;
    t.bna = fields::textoAgrupado(r.bna);
    t.bc = fields::textoPlano(r.bc);
    // An absent TIR shows "--".
    t.tir = r.tir ? fields::textoPlano(*r.tir) : QStringLiteral("--");
    t.cantidades = textosCantidades(r.hormigon, r.nomPolitica, r.cantidades, r.presupuesto);
    return t;
}

} // namespace evaluation
