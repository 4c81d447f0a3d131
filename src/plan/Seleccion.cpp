#include "plan/Seleccion.h"

#include "fields/TextoNumero.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace plan::seleccion {

Elegibilidad elegibilidad(const Proyecto& p) {
    if (costoEntero(p) <= 0)
        return Elegibilidad::SinPresupuesto;
    if (!p.bc || std::isnan(*p.bc))
        return Elegibilidad::SinBC;
    if (!(*p.bc > 1))
        return Elegibilidad::BCNoMayorQueUno;
    return Elegibilidad::Elegible;
}

qint64 costoEntero(const Proyecto& p) {
    if (!p.costo || !std::isfinite(*p.costo) || *p.costo <= 0 || *p.costo > 1e15)
        return 0;
    return std::llround(*p.costo);
}

double beneficioNeto(const Proyecto& p) {
    if (!p.bc || !std::isfinite(*p.bc))
        return 0;
    return (*p.bc - 1) * double(costoEntero(p));
}

qint64 capacidad(double presupuesto) {
    if (!std::isfinite(presupuesto) || presupuesto <= 0)
        return 0;
    // Read to the tenth first, so 1234.99999 from a sum counts as 1235.
    return std::llround(presupuesto * 10) / 10;
}

namespace {

// Starts a result with the fixed projects; returns the whole UF left for the others.
qint64 empezar(const std::vector<Proyecto>& proyectos, double presupuesto, Resultado& r) {
    r.elegido.assign(proyectos.size(), false);
    for (std::size_t i = 0; i < proyectos.size(); ++i)
        if (proyectos[i].fijo) {
            r.elegido[i] = true;
            r.costo += costoEntero(proyectos[i]);
        }
    return capacidad(presupuesto) - r.costo;
}

void totalizar(const std::vector<Proyecto>& proyectos, Resultado& r) {
    r.cantidad = 0;
    r.costo = 0;
    r.beneficioNeto = 0;
    for (std::size_t i = 0; i < proyectos.size(); ++i)
        if (r.elegido[i]) {
            ++r.cantidad;
            r.costo += costoEntero(proyectos[i]);
            r.beneficioNeto += beneficioNeto(proyectos[i]);
        }
    if (r.probado)
        r.cotaSuperior = r.beneficioNeto;
}

// The order of choice: higher ratio first, then lower cost, then lower project number.
template <typename Razon>
bool antes(Razon ra, qint64 ca, qint64 ia, Razon rb, qint64 cb, qint64 ib) {
    if (ra != rb)
        return ra > rb;
    return ca != cb ? ca < cb : ia < ib;
}

std::vector<std::size_t> candidatos(const std::vector<Proyecto>& proyectos) {
    std::vector<std::size_t> c;
    for (std::size_t i = 0; i < proyectos.size(); ++i)
        if (!proyectos[i].fijo && elegibilidad(proyectos[i]) == Elegibilidad::Elegible)
            c.push_back(i);
    return c;
}

// An item of the knapsack: weight in UF, efficiency (B/C − 1) in integer units, so that every
// profit, bound and comparison is exact.
struct Item {
    std::int64_t w = 0;
    std::int64_t e = 0;
    std::int64_t p() const { return w * e; }
    qint64 id = 0;
    std::size_t proyecto = 0;
};

// Units per whole B/C: a millionth, coarser only if totals would not fit in 62 bits.
std::int64_t escala(const std::vector<Proyecto>& proyectos, const std::vector<std::size_t>& c) {
    double sumaW = 0, maxBC = 0;
    for (std::size_t i : c) {
        sumaW += double(costoEntero(proyectos[i]));
        maxBC = std::max(maxBC, *proyectos[i].bc);
    }
    std::int64_t s = 1000000;
    while (s > 1 && sumaW * maxBC * double(s) > 4e18)
        s /= 10;
    return s;
}

class Mochila {
public:
    Mochila(std::vector<Item> items, std::int64_t capacidad,
            std::chrono::steady_clock::time_point limite)
        : it_(std::move(items)), cap_(capacidad), limite_(limite) {
        // Costs rounded to a common step (say 100 UF) leave the budget's remainder unusable:
        // counting in steps tightens the bound and shrinks the programme.
        std::int64_t paso = 0;
        for (const Item& i : it_)
            paso = std::gcd(paso, i.w);
        if (paso > 1) {
            for (Item& i : it_) {
                i.w /= paso;
                i.e *= paso;
            }
            cap_ /= paso;
        }
        std::sort(it_.begin(), it_.end(), [](const Item& a, const Item& b) {
            return antes(a.e, a.w, a.id, b.e, b.w, b.id);
        });
    }

    // Fills x with the best set found; returns whether it is proven optimal.
    bool resolver() {
        const std::size_t n = it_.size();
        x_.assign(n, 0);
        // The break item: the first of the efficiency order that no longer fits whole.
        std::int64_t w = 0, p = 0;
        b_ = 0;
        while (b_ < n && w + it_[b_].w <= cap_) {
            w += it_[b_].w;
            p += it_[b_].p();
            ++b_;
        }
        if (b_ == n) {
            std::fill(x_.begin(), x_.end(), 1);
            cota_ = mejor_ = p;
            return true;
        }
        r_ = cap_ - w;
        pDivision_ = p;
        // No set can beat the linear relaxation: everything before the break, the rest of the
        // budget at the break item's efficiency.
        cota_ = p + it_[b_].e * r_;

        // First set: the efficiency order, skipping what no longer fits.
        std::int64_t usado = 0;
        mejor_ = 0;
        for (std::size_t j = 0; j < n; ++j)
            if (usado + it_[j].w <= cap_) {
                x_[j] = 1;
                usado += it_[j].w;
                mejor_ += it_[j].p();
            }

        // Any better set loses less than cota - mejor against the bound; an item whose flip
        // alone costs that much keeps its place at the break. Solve exactly over a core around
        // the break, widening it until every item that could still move lies inside.
        // The break item's efficiency class: its items swap among themselves at no loss, and
        // it is sorted by cost, so a core spread over the whole class offers every size.
        std::size_t ci = b_, cf = b_ + 1;
        while (ci > 0 && it_[ci - 1].e == it_[b_].e)
            --ci;
        while (cf < n && it_[cf].e == it_[b_].e)
            ++cf;
        std::vector<char> enNucleo(n, 0);
        for (std::size_t k = 16;; k *= 2) {
            if (mejor_ == cota_)
                return true;
            for (std::size_t j = b_ > k ? b_ - k : 0; j < std::min(n, b_ + k); ++j)
                enNucleo[j] = 1;
            for (std::size_t i = 0; i < k; ++i)
                enNucleo[ci + (cf - ci) * i / k] = 1;
            if (llenarExacto(enNucleo))
                return true;
            if (!nucleo(enNucleo))
                return false;
            bool fuera = false;
            for (std::size_t j = 0; j < n && !fuera; ++j)
                fuera = !enNucleo[j] && perdida(j) < cota_ - mejor_;
            if (!fuera || mejor_ == cota_)
                return true;
        }
    }

    const std::vector<Item>& items() const { return it_; }
    const std::vector<char>& x() const { return x_; }
    std::int64_t cota() const { return cota_; }

private:
    // What flipping item j away from the break division costs against the bound.
    std::int64_t perdida(std::size_t j) const {
        const std::int64_t d = it_[j].e - it_[b_].e;
        return it_[j].w * (d < 0 ? -d : d);
    }

    // The bound is reached when the break class's core items can fill the budget to the last
    // UF: a subset sum, one bit per UF, so much cheaper than the programme below.
    bool llenarExacto(const std::vector<char>& enNucleo) {
        std::vector<std::size_t> clase;
        std::int64_t capN = r_;
        for (std::size_t j = 0; j < enNucleo.size(); ++j)
            if (enNucleo[j] && it_[j].e == it_[b_].e) {
                clase.push_back(j);
                if (j < b_)
                    capN += it_[j].w;
            }
        const std::size_t palabras = std::size_t(capN) / 64 + 1;
        if (double(clase.size() + 1) * double(palabras) > 4e6) // 32 MB
            return false;
        std::vector<std::uint64_t> capas((clase.size() + 1) * palabras, 0);
        capas[0] = 1;
        for (std::size_t i = 0; i < clase.size(); ++i) {
            const std::uint64_t* antes = &capas[i * palabras];
            std::uint64_t* despues = &capas[(i + 1) * palabras];
            const std::size_t w = std::size_t(it_[clase[i]].w), sw = w / 64, sb = w % 64;
            for (std::size_t k = 0; k < palabras; ++k) {
                std::uint64_t v = antes[k];
                if (k >= sw) {
                    v |= antes[k - sw] << sb;
                    if (sb && k > sw)
                        v |= antes[k - sw - 1] >> (64 - sb);
                }
                despues[k] = v;
            }
        }
        const auto alcanza = [&](std::size_t capa, std::int64_t c) {
            return (capas[capa * palabras + std::size_t(c) / 64] >> (c % 64)) & 1;
        };
        if (!alcanza(clase.size(), capN))
            return false;
        for (std::size_t j = 0; j < x_.size(); ++j)
            x_[j] = j < b_;
        std::int64_t c = capN;
        for (std::size_t i = clase.size(); i-- > 0;) {
            const bool tomado = !alcanza(i, c);
            x_[clase[i]] = tomado;
            if (tomado)
                c -= it_[clase[i]].w;
        }
        mejor_ = cota_;
        return true;
    }

    // Exact dynamic programme over the movable items of the core, the others as at the break.
    // False when the time or memory limit stops it.
    bool nucleo(const std::vector<char>& enNucleo) {
        const std::int64_t brecha = cota_ - mejor_;
        std::vector<std::size_t> libres;
        std::int64_t capN = r_, pFijo = pDivision_;
        for (std::size_t j = 0; j < enNucleo.size(); ++j)
            if (enNucleo[j] && perdida(j) < brecha) {
                libres.push_back(j);
                if (j < b_) {
                    capN += it_[j].w;
                    pFijo -= it_[j].p();
                }
            }
        const std::size_t ancho = std::size_t(capN) + 1;
        const std::size_t palabras = (ancho + 63) / 64;
        if (ancho > 8000000 || double(libres.size()) * double(palabras) > 8e6) // 64 MB each
            return false;
        std::vector<std::int64_t> dp(ancho, 0);
        std::vector<std::uint64_t> toma(libres.size() * palabras, 0);
        for (std::size_t i = 0; i < libres.size(); ++i) {
            if (std::chrono::steady_clock::now() > limite_)
                return false;
            const Item& item = it_[libres[i]];
            const std::int64_t pi = item.p();
            std::uint64_t* bits = &toma[i * palabras];
            for (std::int64_t c = capN; c >= item.w; --c) {
                const std::int64_t v = dp[std::size_t(c - item.w)] + pi;
                if (v > dp[std::size_t(c)]) {
                    dp[std::size_t(c)] = v;
                    bits[std::size_t(c) / 64] |= std::uint64_t(1) << (c % 64);
                }
            }
        }
        if (pFijo + dp[ancho - 1] <= mejor_)
            return true;
        mejor_ = pFijo + dp[ancho - 1];
        for (std::size_t j = 0; j < x_.size(); ++j)
            x_[j] = j < b_;
        std::int64_t c = capN;
        for (std::size_t i = libres.size(); i-- > 0;) {
            const std::size_t j = libres[i];
            const bool tomado = (toma[i * palabras + std::size_t(c) / 64] >> (c % 64)) & 1;
            x_[j] = tomado;
            if (tomado)
                c -= it_[j].w;
        }
        return true;
    }

    std::vector<Item> it_;
    std::int64_t cap_;
    std::chrono::steady_clock::time_point limite_;
    std::vector<char> x_;
    std::size_t b_ = 0;
    std::int64_t r_ = 0, pDivision_ = 0, cota_ = 0, mejor_ = 0;
};

} // namespace

std::vector<std::size_t> ordenBC(const std::vector<Proyecto>& proyectos) {
    struct Clave {
        double bc;
        qint64 costo, id;
        std::size_t i;
    };
    std::vector<Clave> claves;
    for (std::size_t i = 0; i < proyectos.size(); ++i)
        if (elegibilidad(proyectos[i]) == Elegibilidad::Elegible)
            claves.push_back(
                {*proyectos[i].bc, costoEntero(proyectos[i]), proyectos[i].idProyecto, i});
    std::sort(claves.begin(), claves.end(), [](const Clave& a, const Clave& b) {
        return antes(a.bc, a.costo, a.id, b.bc, b.costo, b.id);
    });
    std::vector<std::size_t> orden;
    orden.reserve(claves.size());
    for (const Clave& c : claves)
        orden.push_back(c.i);
    return orden;
}

Resultado porBC(const std::vector<Proyecto>& proyectos, double presupuesto) {
    Resultado r;
    qint64 resto = empezar(proyectos, presupuesto, r);
    for (std::size_t i : ordenBC(proyectos)) {
        const qint64 c = costoEntero(proyectos[i]);
        if (!proyectos[i].fijo && c <= resto) {
            r.elegido[i] = true;
            resto -= c;
        }
    }
    totalizar(proyectos, r);
    return r;
}

Resultado optima(const std::vector<Proyecto>& proyectos, double presupuesto,
                 std::chrono::milliseconds limite) {
    const auto hasta = std::chrono::steady_clock::now() + limite;
    Resultado r;
    const qint64 resto = empezar(proyectos, presupuesto, r);
    const std::vector<std::size_t> c = candidatos(proyectos);
    const std::int64_t s = escala(proyectos, c);
    std::vector<Item> items;
    for (std::size_t i : c) {
        Item it;
        it.w = costoEntero(proyectos[i]);
        it.e = std::llround(*proyectos[i].bc * double(s)) - s;
        it.id = proyectos[i].idProyecto;
        it.proyecto = i;
        if (it.e > 0 && it.w <= resto)
            items.push_back(it);
    }
    if (resto <= 0 || items.empty()) {
        totalizar(proyectos, r);
        return r;
    }
    Mochila m(std::move(items), resto, hasta);
    r.probado = m.resolver();
    for (std::size_t j = 0; j < m.items().size(); ++j)
        if (m.x()[j])
            r.elegido[m.items()[j].proyecto] = true;
    totalizar(proyectos, r);
    if (!r.probado) {
        double fijos = 0;
        for (std::size_t i = 0; i < proyectos.size(); ++i)
            if (proyectos[i].fijo)
                fijos += beneficioNeto(proyectos[i]);
        r.cotaSuperior = fijos + double(m.cota()) / double(s);
    }
    return r;
}

QString textoResumen(const Resultado& r, double presupuesto, const Resultado* bc) {
    using fields::textoAgrupado;
    const double saldo = presupuesto - double(r.costo);
    QString t =
        QStringLiteral("%1 %2; costo %3 UF; %4; beneficio neto estimado %5 UF")
            .arg(r.cantidad)
            .arg(r.cantidad == 1 ? QStringLiteral("proyecto") : QStringLiteral("proyectos"))
            .arg(textoAgrupado(double(r.costo)),
                 saldo >= 0 ? QStringLiteral("saldo %1 UF").arg(fields::textoUnDecimal(saldo))
                            : QStringLiteral("excede el presupuesto en %1 UF")
                                  .arg(fields::textoUnDecimal(-saldo)),
                 textoAgrupado(r.beneficioNeto));
    if (!bc)
        return t;
    if (r.probado)
        t += QStringLiteral("; óptimo probado");
    else
        t += QStringLiteral("; mejor selección hallada sin probar que sea la óptima (cota: %1 UF)")
                 .arg(textoAgrupado(r.cotaSuperior));
    const double ganancia = r.beneficioNeto - bc->beneficioNeto;
    t += QStringLiteral("; %1%2 UF de beneficio neto")
             .arg(ganancia < 0 ? QStringLiteral("-") : QStringLiteral("+"),
                  textoAgrupado(std::abs(ganancia)));
    if (bc->beneficioNeto > 0) {
        const double pct = std::abs(ganancia) / bc->beneficioNeto * 100;
        // A real but tiny gain reads "+<0,1 %", not "+0,0 %".
        t += QStringLiteral(" (%1%2 %)")
                 .arg(ganancia < 0 ? QStringLiteral("-") : QStringLiteral("+"),
                      pct > 0 && pct < 0.05 ? QStringLiteral("<0,1") : fields::textoUnDecimal(pct));
    }
    return t + QStringLiteral(" sobre la selección por B/C");
}

} // namespace plan::seleccion
