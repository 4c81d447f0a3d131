#pragma once

#include <QObject>

#include <functional>
#include <vector>

// Each test file registers its QObject test class; one main runs them all.
namespace pruebas {

using Fabrica = std::function<QObject*()>;

std::vector<Fabrica>& registro();

struct Registrar {
    explicit Registrar(Fabrica f) { registro().push_back(std::move(f)); }
};

} // namespace pruebas

#define TELPA_PRUEBA(Clase)                                                                        \
    static const ::pruebas::Registrar registrar_##Clase([] { return new Clase; });
