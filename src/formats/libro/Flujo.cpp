#include "formats/libro/Hoja.h"

#include "formats/libro/Xml.h"

#include <algorithm>

// Saving the worksheet, with a range of rows that is filled and written out run by run: a table
// of tens of thousands of rows would take hundreds of megabytes as a document tree.
namespace formatos::libro {

namespace {

// Rows filled at a time: a few megabytes of tree, and a programme of a usual size in one run.
constexpr int kTanda = 1024;
constexpr const char* kMarca = "telpa-filas";

// Counts what would be written, so that the part's text is allocated once.
struct Medidor final : pugi::xml_writer {
    size_t bytes = 0;
    void write(const void*, size_t n) override { bytes += n; }
};

} // namespace

struct Hoja::Flujo {
    int desde = 0, hasta = 0;
    Llenado llenar;
    bool medir = false;
    // The template's rows of the range, the start of every run.
    pugi::xml_document modelos;
};

void Hoja::olvidarCursor() {
    cursorFila_ = 0;
    cursorNodoFila_ = cursorCelda_ = {};
    cursorColumna_ = 0;
}

void Hoja::filasEnFlujo(int desde, int hasta, Llenado llenar, bool medir) {
    desde = std::max(1, desde);
    hasta = std::min(hasta, 1048576);
    if (desde > hasta || !llenar)
        return;
    flujo_ = std::make_shared<Flujo>();
    flujo_->desde = desde;
    flujo_->hasta = hasta;
    flujo_->llenar = std::move(llenar);
    flujo_->medir = medir;
    for (auto it = filas_.lower_bound(desde); it != filas_.end() && it->first <= hasta;) {
        flujo_->modelos.append_copy(it->second);
        datos_.remove_child(it->second);
        it = filas_.erase(it);
    }
    olvidarCursor();
}

void Hoja::abrirTanda(int desde, int hasta) {
    for (pugi::xml_node m : flujo_->modelos.children()) {
        const int n = m.attribute("r").as_int();
        if (n < desde || n > hasta)
            continue;
        const auto sig = filas_.lower_bound(n);
        pugi::xml_node f =
            sig == filas_.end() ? datos_.append_copy(m) : datos_.insert_copy_before(m, sig->second);
        filas_.emplace_hint(sig, n, f);
    }
    olvidarCursor();
    flujo_->llenar(desde, hasta);
}

void Hoja::cerrarTanda(int desde, int hasta) {
    for (auto it = filas_.lower_bound(desde); it != filas_.end() && it->first <= hasta;) {
        datos_.remove_child(it->second);
        it = filas_.erase(it);
    }
    olvidarCursor();
}

template <typename F> void Hoja::porTandas(F&& f) {
    for (int a = flujo_->desde; a <= flujo_->hasta; a += kTanda) {
        const int b = std::min(flujo_->hasta, a + kTanda - 1);
        abrirTanda(a, b);
        f(a, b);
        cerrarTanda(a, b);
    }
}

std::string Hoja::guardar(const Estilos& estilos) {
    if (flujo_ && flujo_->hasta - flujo_->desde < kTanda) {
        // One run: filled once, it stays in the tree like any other rows.
        abrirTanda(flujo_->desde, flujo_->hasta);
        if (flujo_->medir) {
            ensancharColumnas(flujo_->desde, flujo_->hasta, estilos);
            ajustarAltos(flujo_->desde, flujo_->hasta, estilos);
            igualarAltos(flujo_->desde, flujo_->hasta);
        }
        flujo_.reset();
    }
    pugi::xml_node raiz = hoja_.document_element();
    Usado usado;
    if (quitarResultados(datos_, &usado))
        hayFormulas_ = true;
    // The range's rows are filled once to widen the columns, once for the height of the
    // tallest row and the used range, and once to be written.
    const std::shared_ptr<Flujo> flujo = flujo_;
    double alto = 0;
    Medidor medidor;
    if (flujo) {
        if (flujo->medir)
            porTandas([&](int a, int b) { ensancharColumnas(a, b, estilos); });
        porTandas([&](int a, int b) {
            if (flujo->medir) {
                ajustarAltos(a, b, estilos);
                alto = std::max(alto, altoMayor(a, b));
            }
            for (auto it = filas_.lower_bound(a); it != filas_.end() && it->first <= b; ++it) {
                if (quitarResultadosFila(it->second, &usado))
                    hayFormulas_ = true;
                it->second.print(medidor, "", pugi::format_raw, pugi::encoding_utf8);
            }
        });
    }
    pugi::xml_node dn = hijo(raiz, "dimension");
    if (!dn)
        dn = insertarEnOrden(raiz, prefijoDe(raiz) + "dimension", kOrdenHoja);
    fijarAtributo(dn, "ref", usado.referencia().c_str());
    if (!flujo)
        return serializar(hoja_, 64 * filas_.size() + 4096);

    // The rows go where a mark stands in the rest of the sheet.
    const auto sig = filas_.upper_bound(flujo->hasta);
    pugi::xml_node marca = sig == filas_.end()
                               ? datos_.append_child(pugi::node_pi)
                               : datos_.insert_child_before(pugi::node_pi, sig->second);
    marca.set_name(kMarca);
    const std::string resto = serializar(hoja_, 64 * filas_.size() + 4096);
    datos_.remove_child(marca);
    const std::string textoMarca = std::string("<?") + kMarca + "?>";
    const size_t pos = resto.find(textoMarca);
    std::string s;
    // Room for the height the rows are given when written.
    s.reserve(resto.size() + medidor.bytes + size_t(flujo->hasta - flujo->desde + 1) * 48);
    s.append(resto, 0, pos);
    porTandas([&](int a, int b) {
        if (flujo->medir) {
            ajustarAltos(a, b, estilos);
            fijarAltos(a, b, alto);
        }
        for (auto it = filas_.lower_bound(a); it != filas_.end() && it->first <= b; ++it) {
            quitarResultadosFila(it->second, nullptr);
            anexarNodo(s, it->second);
        }
    });
    s.append(resto, pos + textoMarca.size());
    return s;
}

} // namespace formatos::libro
