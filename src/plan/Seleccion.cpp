#include "plan/Seleccion.h"

#include "fields/TextoNumero.h"

#include <algorithm>
#include <bit>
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

__extension__ typedef __int128 Entero;

// Below any profit: a state that can no longer be completed.
constexpr Entero kNada = -(Entero(1) << 126);

// Binary digits of a non-negative number.
int bits(Entero v) {
    const auto alto = std::uint64_t(v >> 64);
    return alto ? 64 + int(std::bit_width(alto)) : int(std::bit_width(std::uint64_t(v)));
}

// B/C − 1 as m · 2^k, m odd. Exact below 2^52: under 2 a double minus 1 loses nothing
// (Sterbenz), above 2 the ratio's last digit is a whole power of two no finer than 1's.
struct Binario {
    std::uint64_t m = 0;
    int k = 0;
};

Binario binario(double bc) {
    int ex = 0;
    const double f = std::frexp(bc - 1, &ex);
    const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
    const int ceros = std::countr_zero(m);
    return {m >> ceros, ex - 53 + ceros};
}

// An item of the knapsack: its weight in whole UF (or in the costs' common step) and its net
// benefit per unit of weight in integer units, so every profit, bound and comparison is exact.
struct Articulo {
    std::int64_t w = 0;
    Entero e = 0;
    Entero p = 0;             // e · w
    std::uint64_t mezcla = 0; // place among equal ratios
    qint64 id = 0;
    std::size_t proyecto = 0;
};

// Merges a list sorted by weight (profits rising with it) with its copy shifted by one item's
// flip, dropping every state that a lighter or equal one matches in profit. `tomar` sees each
// survivor and whether it is new, and says whether to keep it; a state it drops still
// dominates the heavier ones after it, whose completions can do no better.
template <typename S, typename F>
void fusionar(const std::vector<S>& lista, std::int64_t dw, Entero dp, std::int32_t dn,
              std::uint32_t bit, std::vector<S>& salida, F tomar) {
    salida.clear();
    Entero ultimo = kNada;
    const std::size_t m = lista.size();
    std::size_t i = 0, k = 0;
    while (i < m || k < m) {
        bool viejo = k == m;
        if (i < m && k < m) {
            const std::int64_t wk = lista[k].w + dw;
            viejo = lista[i].w < wk || (lista[i].w == wk && lista[i].p >= lista[k].p + dp);
        }
        S s;
        if (viejo) {
            s = lista[i++];
        } else {
            s = lista[k++];
            s.w += dw;
            s.p += dp;
            s.n += dn;
            s.mascara |= bit;
        }
        if (s.p <= ultimo)
            continue;
        ultimo = s.p;
        if (tomar(s, !viejo))
            salida.push_back(s);
    }
}

// The free items' Dantzig break for profits p − μ: the efficiency at which their cumulative
// weight reaches the budget, and how many items (with the break item's fraction) come before.
struct Corte {
    long double lambda = 0;
    long double cuantos = 0;
};

struct Clave {
    long double k;
    std::int64_t w;
};

// A free item for the search of prices: profit and weight as long doubles, whose 64-bit
// mantissa still tells apart efficiencies that differ in a ratio's last bit.
struct Libre {
    long double p, inversoW;
    std::int64_t w;
};

Corte corte(const std::vector<Libre>& libres, Entero mu, std::int64_t cap,
            std::vector<Clave>& claves) {
    claves.clear();
    Entero total = 0;
    const auto m = static_cast<long double>(mu);
    for (const Libre& x : libres)
        if (x.p > m) {
            claves.push_back({(x.p - m) * x.inversoW, x.w});
            total += x.w;
        }
    if (total <= cap)
        return {0, static_cast<long double>(claves.size())};
    // Weighted selection: the break lies in [lo, hi), everything before lo fits.
    std::size_t lo = 0, hi = claves.size();
    Entero resto = cap;
    while (hi - lo > 1) {
        const std::size_t medio = lo + (hi - lo) / 2;
        std::nth_element(claves.begin() + std::ptrdiff_t(lo),
                         claves.begin() + std::ptrdiff_t(medio),
                         claves.begin() + std::ptrdiff_t(hi),
                         [](const Clave& x, const Clave& y) { return x.k > y.k; });
        Entero s = 0;
        for (std::size_t i = lo; i < medio; ++i)
            s += claves[i].w;
        if (s > resto) {
            hi = medio;
        } else {
            resto -= s;
            lo = medio;
        }
    }
    return {claves[lo].k,
            static_cast<long double>(lo) +
                static_cast<long double>(resto) / static_cast<long double>(claves[lo].w)};
}

constexpr std::uint32_t kSinNodo = 0xFFFFFFFF;
// Memory guards: a state is 48 bytes in each of two lists, a history node 8 bytes.
constexpr std::size_t kMaxEstados = std::size_t(1) << 19;
constexpr std::size_t kMaxNodos = std::size_t(1) << 22;
// Collecting costs a pass over the history, so it waits until the history has doubled.
constexpr std::size_t kNodosAntesDeRecoger = 4096;

// Exact 0/1 knapsack over items sorted by efficiency, highest first.
//
// From the break item (the first that no longer fits whole) a core grows one item at a time on
// alternate sides; the states are the undominated (weight, profit) pairs of the choices made
// inside it, and each is dropped as soon as the linear relaxation of its completion (the
// nearest free item on either side) cannot beat the best set found. An item whose flip alone
// costs the Dantzig bound at least the gap to the best set never enters the core. When the
// list grows, the subset sums of the next few items are paired with it to find a better set
// early: a set that reaches the bound ends the search at once, which is what equal ratios need.
//
// When the core still grows, the number of items is bounded too: no set holds more than the
// lightest that fit, and one as good as the best found holds at least as many as the most
// profitable needed to reach it; between those limits the sets are split at the relaxation's
// own count. The Lagrangian relaxation of the weight and the count (a price per unit of weight
// and one per item) gives each side a tighter bound and a new centre, its own solution; items
// are flipped away from it cheapest first, each costing its reduced profit. That is what
// strongly correlated profits need (and their inverse), where the best sets differ from the
// break solution in many items but from the Lagrangian one in few.
class Mochila {
public:
    Mochila(std::vector<Articulo> articulos, std::int64_t capacidad, const Esfuerzo& esfuerzo)
        : a_(std::move(articulos)), cap_(capacidad), esfuerzo_(esfuerzo) {}

    void resolver();
    const std::vector<Articulo>& articulos() const { return a_; }
    // Whether each item is in the best set found.
    std::vector<char> solucion() const;
    bool probado() const { return probado_; }
    // No set exceeds it; the best set's profit when proven.
    Entero cota() const { return cota_; }
    std::uint64_t trabajo() const { return trabajo_; }

private:
    // A set as the flips of core items from the centre: those of the current 32 steps in a
    // mask, older ones in a chain of history nodes, one node per 32 steps. n counts its items.
    struct Estado {
        Entero p;
        std::int64_t w;
        std::int32_t n;
        std::uint32_t mascara;
        std::uint32_t nodo;
    };
    struct Nodo {
        std::uint32_t padre;
        std::uint32_t mascara;
    };
    struct Mejor {
        Entero p = 0;
        std::int64_t w = 0;
        std::uint32_t nodo = kSinNodo, mascara = 0;
        std::size_t tramo = 0;          // how many masks its node chain holds
        std::vector<std::size_t> extra; // flips outside the history
    };
    enum class Fin { Probado, Detenido, Lagrange };

    Fin buscarNucleo(std::int64_t w, Entero p);
    // A side of the item count: prices, the limit they go with, the bound they give.
    struct Lado {
        Entero lambda = 0, mu = 0, k = 0, cota = 0;
    };
    // The items the core's test leaves free, and the fixed ones that stay in.
    struct Libres {
        std::vector<std::size_t> indices;
        std::vector<Libre> largos;
        Entero pf = 0, pMax = 0;
        std::int64_t wf = 0, nf = 0, cap = 0;
    };
    Lado precios(const Libres& l, std::int64_t k, bool hastaK);
    bool prepararLagrange();
    bool buscarLagrange();
    bool buscarLado();
    void saltar(std::size_t& der, std::ptrdiff_t& izq) const;
    Entero cotaNucleo(const Estado& s, std::size_t der, std::ptrdiff_t izq) const;
    Entero cotaLagrange(const Estado& s, bool quedan) const;
    template <typename Cota> bool avanzar(std::size_t j, Cota cota);
    void emparejar(const std::vector<std::size_t>& sig);
    bool vaciar();
    void recoger();
    bool enCentro(std::size_t j) const { return lagrange_ ? centro_[j] != 0 : j < b_; }
    Entero perdidaLagrange(std::size_t j) const { return rho_[j] < 0 ? -rho_[j] : rho_[j]; }
    // Higher profit, then lower weight: the rule that makes the cheaper of equal optima win.
    bool mejora(Entero p, std::int64_t w) const {
        return p > mejor_.p || (p == mejor_.p && w < mejor_.w);
    }
    void registrar(const Estado& s, Entero p, std::int64_t w) {
        mejor_ = {p, w, s.nodo, s.mascara, tramo_, {}};
        explicito_.clear();
    }

    std::vector<Articulo> a_;
    std::int64_t cap_;
    Esfuerzo esfuerzo_;
    std::size_t b_ = 0;
    std::vector<std::int64_t> pesoIzq_; // weight of the items before each break-side index
    std::vector<Entero> perdida_;       // what flipping each item alone costs the Dantzig bound
    Entero dantzig_ = 0, cota_ = 0;
    Mejor mejor_;
    std::vector<char> explicito_; // the best set, when found before the centre moved
    std::vector<Estado> lista_, nueva_;
    std::vector<Nodo> nodos_;
    std::vector<std::size_t> pasos_; // the item of each step
    std::size_t tramo_ = 0, umbralNodos_ = kNodosAntesDeRecoger;
    std::uint64_t trabajo_ = 0;
    bool probado_ = false;
    // The Lagrangian stage: its sides, the free items, the side searched, each item's reduced
    // profit, the centre's items and the order of the flips.
    bool lagrange_ = false;
    std::vector<Lado> lados_;
    std::vector<std::size_t> libres_;
    Lado lado_;
    std::vector<Clave> claves_;
    std::vector<Entero> rho_;
    std::vector<char> centro_;
    std::vector<std::size_t> orden_;
    std::size_t siguiente_ = 0;
};

void Mochila::resolver() {
    const std::size_t n = a_.size();
    std::int64_t w = 0;
    Entero p = 0;
    pesoIzq_.assign(1, 0);
    while (b_ < n && w + a_[b_].w <= cap_) {
        w += a_[b_].w;
        p += a_[b_].p;
        pesoIzq_.push_back(w);
        ++b_;
    }
    mejor_.p = p;
    mejor_.w = w;
    if (b_ == n) {
        probado_ = true;
        cota_ = p;
        return;
    }
    dantzig_ = p + a_[b_].e * (cap_ - w);
    // First set: the efficiency order, skipping what no longer fits.
    for (std::size_t j = b_ + 1; j < n; ++j)
        if (mejor_.w + a_[j].w <= cap_) {
            mejor_.w += a_[j].w;
            mejor_.p += a_[j].p;
            mejor_.extra.push_back(j);
        }
    // Any set loses against the Dantzig bound at least the sum of its flips' losses (and the
    // break item's efficiency times the budget it leaves unused).
    perdida_.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        perdida_[j] = (j < b_ ? a_[j].e - a_[b_].e : a_[b_].e - a_[j].e) * a_[j].w;
    switch (buscarNucleo(w, p)) {
    case Fin::Probado:
        probado_ = true;
        break;
    case Fin::Detenido:
        break;
    case Fin::Lagrange:
        probado_ = buscarLagrange();
        break;
    }
    if (probado_)
        cota_ = mejor_.p;
    cota_ = std::min(cota_, dantzig_);
}

// Moves each side of the core's frontier past the items that cannot be flipped in a set better
// than the best one: the gap only narrows, so they stay out.
void Mochila::saltar(std::size_t& der, std::ptrdiff_t& izq) const {
    const Entero brecha = dantzig_ - mejor_.p;
    while (der < a_.size() && perdida_[der] >= brecha)
        ++der;
    while (izq >= 0 && perdida_[std::size_t(izq)] >= brecha)
        --izq;
}

// The best any completion of a state can reach: below the budget, the rest filled at the
// efficiency of the first free item to its right; above it, the excess removed at that of the
// first free item to its left (nothing when the left cannot remove that much).
Entero Mochila::cotaNucleo(const Estado& s, std::size_t der, std::ptrdiff_t izq) const {
    if (s.w <= cap_)
        return der < a_.size() ? s.p + a_[der].e * (cap_ - s.w) : s.p;
    if (izq < 0 || s.w - cap_ > pesoIzq_[std::size_t(izq) + 1])
        return kNada;
    return s.p - a_[std::size_t(izq)].e * (s.w - cap_);
}

// One step: every state with and without the flip of item j, each kept while its bound beats
// the best set. False when the history outgrows its guard.
template <typename Cota> bool Mochila::avanzar(std::size_t j, Cota cota) {
    const bool quitar = enCentro(j);
    const std::uint32_t bit = std::uint32_t(1) << (pasos_.size() % 32);
    trabajo_ += 2 * lista_.size();
    fusionar(lista_, quitar ? -a_[j].w : a_[j].w, quitar ? -a_[j].p : a_[j].p, quitar ? -1 : 1, bit,
             nueva_, [&](const Estado& s, bool nuevo) {
                 if (nuevo && s.w <= cap_ && mejora(s.p, s.w))
                     registrar(s, s.p, s.w);
                 return cota(s) > mejor_.p;
             });
    lista_.swap(nueva_);
    pasos_.push_back(j);
    return pasos_.size() % 32 != 0 || vaciar();
}

Mochila::Fin Mochila::buscarNucleo(std::int64_t w, Entero p) {
    lista_.assign(1, Estado{p, w, std::int32_t(b_), 0, kSinNodo});
    std::size_t der = b_;
    std::ptrdiff_t izq = std::ptrdiff_t(b_) - 1;
    bool derecha = true, intentado = false;
    std::size_t umbralPares = 64;
    const auto parar = [&] {
        cota_ = mejor_.p;
        for (const Estado& s : lista_)
            cota_ = std::max(cota_, cotaNucleo(s, der, izq));
        return Fin::Detenido;
    };
    for (;;) {
        if (lista_.empty() || mejor_.p >= dantzig_)
            return Fin::Probado;
        saltar(der, izq);
        if (der == a_.size() && izq < 0)
            return Fin::Probado;
        const std::size_t j = (derecha && der < a_.size()) || izq < 0 ? der++ : std::size_t(izq--);
        derecha = !derecha;
        saltar(der, izq);
        if (!avanzar(j, [&](const Estado& s) { return cotaNucleo(s, der, izq); }))
            return parar();
        if (lista_.size() >= umbralPares) {
            std::vector<std::size_t> sig;
            const std::size_t cuantos =
                std::clamp<std::size_t>(std::size_t(std::bit_width(lista_.size())), 6, 14);
            std::size_t d = der;
            std::ptrdiff_t i = izq;
            for (bool lado = true; sig.size() < cuantos; lado = !lado) {
                saltar(d, i);
                if (d == a_.size() && i < 0)
                    break;
                sig.push_back((lado && d < a_.size()) || i < 0 ? d++ : std::size_t(i--));
            }
            emparejar(sig);
            umbralPares = 2 * lista_.size();
        }
        if (!intentado &&
            (trabajo_ > esfuerzo_.antesDeContar || lista_.size() > (std::size_t(1) << 14))) {
            intentado = true;
            if (prepararLagrange())
                return Fin::Lagrange;
        }
        if (trabajo_ > esfuerzo_.maximo || lista_.size() > kMaxEstados)
            return parar();
    }
}

// Pairs every state with the undominated subset sums of the flips of the given items: for each
// state the heaviest sum that still fits is its best partner, so one sweep tries every pair.
void Mochila::emparejar(const std::vector<std::size_t>& sig) {
    struct Suma {
        Entero p;
        std::int64_t w;
        std::int32_t n;
        std::uint32_t mascara;
    };
    std::vector<Suma> sumas{{0, 0, 0, 0}}, otra;
    for (std::size_t q = 0; q < sig.size(); ++q) {
        const Articulo& x = a_[sig[q]];
        const bool quitar = enCentro(sig[q]);
        trabajo_ += 2 * sumas.size();
        fusionar(sumas, quitar ? -x.w : x.w, quitar ? -x.p : x.p, 0, std::uint32_t(1) << q, otra,
                 [](const Suma&, bool) { return true; });
        sumas.swap(otra);
    }
    trabajo_ += lista_.size();
    std::ptrdiff_t h = std::ptrdiff_t(sumas.size()) - 1;
    for (const Estado& s : lista_) {
        while (h >= 0 && s.w + sumas[std::size_t(h)].w > cap_)
            --h;
        if (h < 0)
            break;
        const Suma& t = sumas[std::size_t(h)];
        if (mejora(s.p + t.p, s.w + t.w)) {
            registrar(s, s.p + t.p, s.w + t.w);
            for (std::size_t q = 0; q < sig.size(); ++q)
                if (t.mascara >> q & 1)
                    mejor_.extra.push_back(sig[q]);
        }
    }
}

// Prices (λ per unit of weight, μ per item) for the bound on the sets that hold at most k items
// (μ ≥ 0) or at least k (μ ≤ 0): bisection on μ until the relaxation's item count meets k, λ
// the break efficiency at that μ. Any prices give a valid bound; the nearest whole ones are
// evaluated exactly and the lowest kept. λ of at least 1 keeps the cheaper of equal sets
// winning, since reaching such a bound then takes the whole budget.
Mochila::Lado Mochila::precios(const Libres& l, std::int64_t k, bool hastaK) {
    const auto cuantos = [&](Entero mu) {
        trabajo_ += l.largos.size();
        Corte c = corte(l.largos, mu, l.cap, claves_);
        c.cuantos += static_cast<long double>(l.nf);
        return c;
    };
    const auto kd = static_cast<long double>(k);
    Entero lo = 0, hi = 0;
    const long double c0 = cuantos(0).cuantos;
    if (hastaK && c0 > kd) {
        hi = l.pMax;
        while (hi - lo > 1) {
            const Entero medio = lo + (hi - lo) / 2;
            (cuantos(medio).cuantos > kd ? lo : hi) = medio;
        }
    } else if (!hastaK && c0 < kd) {
        lo = -4 * l.pMax;
        while (hi - lo > 1) {
            const Entero medio = lo + (hi - lo) / 2;
            (cuantos(medio).cuantos >= kd ? lo : hi) = medio;
        }
    }
    Lado mejor{0, 0, k, dantzig_};
    for (const Entero mu : {lo, hi}) {
        const auto piso = static_cast<Entero>(std::floor(cuantos(mu).lambda));
        for (Entero lambda : {piso, piso + 1}) {
            lambda = std::max<Entero>(lambda, 1);
            // A price far above every efficiency (a limit no μ meets) would overflow.
            if (bits(lambda) + bits(cap_) > 104)
                continue;
            Entero u = lambda * (cap_ - l.wf) + mu * (k - l.nf) + l.pf;
            trabajo_ += l.indices.size();
            for (std::size_t j : l.indices)
                u += std::max<Entero>(0, a_[j].p - lambda * a_[j].w - mu);
            if (u < mejor.cota)
                mejor = {lambda, mu, k, u};
        }
    }
    return mejor;
}

// Sets the Lagrangian stage up when the core keeps growing. Items the core's test already
// fixes stay at the break. Sets holding more items than the lightest that fit cannot exist,
// and those as good as the best found hold at least as many as the most profitable needed to
// reach it. When the relaxation's item count lies between those limits, the sets are split at
// it: up to its whole part, and beyond; a side whose bound cannot beat the best set is left
// out, the others are searched in turn. False when the bound is no better than Dantzig's.
bool Mochila::prepararLagrange() {
    const Entero brecha = dantzig_ - mejor_.p;
    Libres l;
    for (std::size_t j = 0; j < a_.size(); ++j)
        if (perdida_[j] < brecha) {
            l.indices.push_back(j);
            l.pMax = std::max(l.pMax, a_[j].p);
        } else if (j < b_) {
            l.pf += a_[j].p;
            l.wf += a_[j].w;
            ++l.nf;
        }
    // Prices times counts must stay well inside 128 bits.
    if (l.indices.empty() || bits(l.pMax) + int(std::bit_width(a_.size())) > 118)
        return false;
    l.cap = cap_ - l.wf;
    std::int64_t kMax = l.nf, kMin = l.nf;
    {
        std::vector<std::int64_t> w;
        std::vector<Entero> p;
        for (std::size_t j : l.indices) {
            w.push_back(a_[j].w);
            p.push_back(a_[j].p);
        }
        std::sort(w.begin(), w.end());
        std::sort(p.begin(), p.end(), std::greater<>());
        std::int64_t suma = 0;
        for (std::size_t i = 0; i < w.size() && suma + w[i] <= l.cap; ++i) {
            suma += w[i];
            ++kMax;
        }
        Entero alcanza = l.pf;
        for (std::size_t i = 0; i < p.size() && alcanza < mejor_.p; ++i) {
            alcanza += p[i];
            ++kMin;
        }
    }
    for (std::size_t j : l.indices)
        l.largos.push_back(
            {static_cast<long double>(a_[j].p), 1 / static_cast<long double>(a_[j].w), a_[j].w});
    const long double c0 =
        static_cast<long double>(l.nf) + corte(l.largos, 0, l.cap, claves_).cuantos;
    lados_.clear();
    if (c0 > static_cast<long double>(kMax)) {
        lados_.push_back(precios(l, kMax, true));
    } else if (c0 < static_cast<long double>(kMin)) {
        lados_.push_back(precios(l, kMin, false));
    } else {
        const auto k = static_cast<std::int64_t>(std::floor(c0));
        lados_.push_back(precios(l, k, true));
        lados_.push_back(precios(l, k + 1, false));
    }
    std::erase_if(lados_, [&](const Lado& x) { return x.cota <= mejor_.p; });
    std::sort(lados_.begin(), lados_.end(),
              [](const Lado& x, const Lado& y) { return x.cota > y.cota; });
    if (!lados_.empty() && lados_.front().cota >= dantzig_)
        return false;
    libres_ = std::move(l.indices);
    return true;
}

// The best any completion of a state can reach: the Lagrangian bound less what its flips cost
// and, since a better set needs one more flip, the cheapest flip left.
Entero Mochila::cotaLagrange(const Estado& s, bool quedan) const {
    if (!quedan)
        return kNada;
    return s.p + lado_.lambda * (cap_ - s.w) + lado_.mu * (lado_.k - s.n) -
           perdidaLagrange(orden_[siguiente_]);
}

// Searches each side of the item count in turn, from its own centre: the items with positive
// reduced profit (the fixed ones at the break), flips taken cheapest first.
bool Mochila::buscarLagrange() {
    for (std::size_t q = 0; q < lados_.size(); ++q) {
        lado_ = lados_[q];
        if (lado_.cota <= mejor_.p)
            continue;
        // The best set so far is spelled out before the centre moves; the history starts again.
        explicito_ = solucion();
        mejor_.nodo = kSinNodo;
        mejor_.mascara = 0;
        mejor_.tramo = 0;
        mejor_.extra.clear();
        lagrange_ = true;
        nodos_.clear();
        pasos_.clear();
        tramo_ = 0;
        umbralNodos_ = kNodosAntesDeRecoger;
        rho_.assign(a_.size(), 0);
        centro_.assign(a_.size(), 0);
        for (std::size_t j = 0; j < b_; ++j)
            centro_[j] = 1;
        for (std::size_t j : libres_) {
            rho_[j] = a_[j].p - lado_.lambda * a_[j].w - lado_.mu;
            centro_[j] = rho_[j] > 0;
        }
        orden_ = libres_;
        std::stable_sort(orden_.begin(), orden_.end(), [&](std::size_t x, std::size_t y) {
            return perdidaLagrange(x) < perdidaLagrange(y);
        });
        siguiente_ = 0;
        if (!buscarLado()) {
            for (std::size_t r = q + 1; r < lados_.size(); ++r)
                cota_ = std::max(cota_, lados_[r].cota);
            return false;
        }
    }
    return true;
}

bool Mochila::buscarLado() {
    Estado centro{0, 0, 0, 0, kSinNodo};
    for (std::size_t j = 0; j < a_.size(); ++j)
        if (centro_[j]) {
            centro.p += a_[j].p;
            centro.w += a_[j].w;
            ++centro.n;
        }
    lista_.assign(1, centro);
    if (centro.w <= cap_ && mejora(centro.p, centro.w))
        registrar(centro, centro.p, centro.w);
    std::size_t umbralPares = 64;
    const auto quedan = [&] {
        return siguiente_ < orden_.size() &&
               perdidaLagrange(orden_[siguiente_]) < lado_.cota - mejor_.p;
    };
    const auto parar = [&] {
        cota_ = mejor_.p;
        for (const Estado& s : lista_)
            cota_ = std::max(cota_, cotaLagrange(s, quedan()));
        cota_ = std::min(cota_, lado_.cota);
        return false;
    };
    for (;;) {
        if (lista_.empty() || !quedan())
            return true;
        const std::size_t j = orden_[siguiente_++];
        const bool hay = quedan();
        if (!avanzar(j, [&](const Estado& s) { return cotaLagrange(s, hay); }))
            return parar();
        if (lista_.size() >= umbralPares) {
            const std::size_t cuantos =
                std::clamp<std::size_t>(std::size_t(std::bit_width(lista_.size())), 6, 14);
            std::vector<std::size_t> sig;
            for (std::size_t q = siguiente_; q < orden_.size() && sig.size() < cuantos; ++q)
                sig.push_back(orden_[q]);
            emparejar(sig);
            umbralPares = 2 * lista_.size();
        }
        if (trabajo_ > esfuerzo_.maximo || lista_.size() > kMaxEstados)
            return parar();
    }
}

// Every 32 steps each state's mask goes into a history node, and unreachable nodes are
// collected now and then. False when even the reachable history exceeds its guard.
bool Mochila::vaciar() {
    for (Estado& s : lista_) {
        nodos_.push_back({s.nodo, s.mascara});
        s.nodo = std::uint32_t(nodos_.size() - 1);
        s.mascara = 0;
    }
    ++tramo_;
    if (nodos_.size() > umbralNodos_) {
        recoger();
        if (nodos_.size() > kMaxNodos)
            return false;
        umbralNodos_ = std::max(kNodosAntesDeRecoger, 2 * nodos_.size());
    }
    return true;
}

void Mochila::recoger() {
    constexpr std::uint32_t kVivo = kSinNodo - 1;
    std::vector<std::uint32_t> nuevo(nodos_.size(), kSinNodo);
    const auto marcar = [&](std::uint32_t k) {
        for (; k != kSinNodo && nuevo[k] == kSinNodo; k = nodos_[k].padre)
            nuevo[k] = kVivo;
    };
    for (const Estado& s : lista_)
        marcar(s.nodo);
    marcar(mejor_.nodo);
    // A parent is always older than its children, so one pass renumbers both.
    std::uint32_t m = 0;
    for (std::size_t k = 0; k < nodos_.size(); ++k)
        if (nuevo[k] != kSinNodo) {
            const Nodo n = nodos_[k];
            nuevo[k] = m;
            nodos_[m++] = {n.padre == kSinNodo ? kSinNodo : nuevo[n.padre], n.mascara};
        }
    nodos_.resize(m);
    for (Estado& s : lista_)
        s.nodo = s.nodo == kSinNodo ? kSinNodo : nuevo[s.nodo];
    mejor_.nodo = mejor_.nodo == kSinNodo ? kSinNodo : nuevo[mejor_.nodo];
}

std::vector<char> Mochila::solucion() const {
    if (!explicito_.empty())
        return explicito_;
    std::vector<char> x(a_.size(), 0);
    for (std::size_t j = 0; j < a_.size(); ++j)
        x[j] = enCentro(j);
    for (std::size_t j : mejor_.extra)
        x[j] ^= 1;
    const auto aplicar = [&](std::uint32_t mascara, std::size_t tramo) {
        for (; mascara; mascara &= mascara - 1)
            x[pasos_[32 * tramo + std::size_t(std::countr_zero(mascara))]] ^= 1;
    };
    aplicar(mejor_.mascara, mejor_.tramo);
    std::size_t tramo = mejor_.tramo;
    for (std::uint32_t k = mejor_.nodo; k != kSinNodo; k = nodos_[k].padre)
        aplicar(nodos_[k].mascara, --tramo);
    return x;
}

// A fixed scramble (splitmix64) of an item's cost and number.
std::uint64_t mezcla(std::int64_t w, qint64 id) {
    std::uint64_t x = std::uint64_t(w) * 0x9E3779B97F4A7C15ULL ^ std::uint64_t(id);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

double beneficioFijos(const std::vector<Proyecto>& proyectos) {
    double b = 0;
    for (const Proyecto& p : proyectos)
        if (p.fijo)
            b += beneficioNeto(p);
    return b;
}

// Beyond the exact range (ratios of 2^52 and more, or ratios and budget too large together for
// 128 bits): the B/C choice, unproven, under the Dantzig bound of the exact ratios.
Resultado fueraDeRango(const std::vector<Proyecto>& proyectos, double presupuesto,
                       std::vector<std::size_t> c, qint64 resto) {
    Resultado r = porBC(proyectos, presupuesto);
    r.probado = false;
    std::sort(c.begin(), c.end(),
              [&](std::size_t x, std::size_t y) { return *proyectos[x].bc > *proyectos[y].bc; });
    long double cota = 0;
    for (std::size_t i : c) {
        const qint64 w = std::min(costoEntero(proyectos[i]), resto);
        cota += (static_cast<long double>(*proyectos[i].bc) - 1) * static_cast<long double>(w);
        resto -= w;
        if (resto == 0)
            break;
    }
    r.cotaSuperior =
        std::max(r.beneficioNeto, beneficioFijos(proyectos) + double(cota * (1 + 1e-12L)));
    return r;
}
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
                 const Esfuerzo& esfuerzo) {
    Resultado r;
    const qint64 resto = empezar(proyectos, presupuesto, r);
    std::vector<std::size_t> c;
    for (std::size_t i : candidatos(proyectos))
        if (costoEntero(proyectos[i]) <= resto)
            c.push_back(i);
    if (c.empty()) {
        totalizar(proyectos, r);
        return r;
    }

    // Units of 2^kMin UF of net benefit per UF, the finest any ratio needs. Profits and bounds
    // stay below efficiency × 3 budgets (+ 14 items when pairing), so 118 bits leave room in
    // 127; weights, below the total cost, in 63.
    std::vector<Binario> bin(c.size());
    bool exacto = true;
    int kMin = 0;
    Entero suma = 0;
    for (std::size_t q = 0; q < c.size(); ++q) {
        const double bc = *proyectos[c[q]].bc;
        suma += costoEntero(proyectos[c[q]]);
        if (bc < 0x1p52) {
            bin[q] = binario(bc);
            kMin = std::min(kMin, bin[q].k);
        } else {
            exacto = false;
        }
    }
    const std::int64_t cap = suma < resto ? std::int64_t(suma) : resto;
    int bitsE = 0;
    for (const Binario& x : bin)
        bitsE = std::max(bitsE, int(std::bit_width(x.m)) + x.k - kMin);
    if (!exacto || suma >= (Entero(1) << 62) ||
        bitsE + int(std::bit_width(std::uint64_t(cap))) > 118)
        return fueraDeRango(proyectos, presupuesto, std::move(c), resto);

    // Spare bits make the units finer still: the prices of the Lagrangian bound fall between
    // two neighbouring ratios, and whole prices must come close to them.
    const int fino = std::clamp(100 - bitsE - int(std::bit_width(std::uint64_t(cap))), 0, 24);
    kMin -= fino;

    std::vector<Articulo> items(c.size());
    std::int64_t paso = 0;
    for (std::size_t q = 0; q < c.size(); ++q) {
        const Proyecto& p = proyectos[c[q]];
        const qint64 w = costoEntero(p);
        items[q] = {
            w,   Entero(bin[q].m) << (bin[q].k - kMin), 0, mezcla(w, p.idProyecto), p.idProyecto,
            c[q]};
        paso = std::gcd(paso, items[q].w);
    }
    // Costs rounded to a common step (say 100 UF) leave the budget's remainder unusable:
    // counting in steps tightens the bound.
    for (Articulo& x : items) {
        x.w /= paso;
        x.e *= paso;
        x.p = x.e * x.w;
    }
    // Equal ratios in a fixed scramble of cost and number rather than by cost: near the break
    // item they then offer every size, which is what filling the budget exactly needs.
    std::sort(items.begin(), items.end(), [](const Articulo& x, const Articulo& y) {
        if (x.e != y.e)
            return x.e > y.e;
        if (x.mezcla != y.mezcla)
            return x.mezcla < y.mezcla;
        return x.id != y.id ? x.id < y.id : x.proyecto < y.proyecto;
    });
    Mochila m(std::move(items), cap / paso, esfuerzo);
    m.resolver();
    const std::vector<char> x = m.solucion();
    for (std::size_t j = 0; j < x.size(); ++j)
        if (x[j])
            r.elegido[m.articulos()[j].proyecto] = true;
    r.probado = m.probado();
    r.estados = m.trabajo();
    totalizar(proyectos, r);
    if (!r.probado) {
        // Rounded up, so that the conversion never brings the bound under a set.
        const double cota =
            std::nextafter(double(std::ldexp(static_cast<long double>(m.cota()), kMin)), HUGE_VAL);
        r.cotaSuperior = std::max(r.beneficioNeto, beneficioFijos(proyectos) + cota);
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
