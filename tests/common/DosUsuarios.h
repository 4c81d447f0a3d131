#pragma once

#include <QThread>

#include <functional>
#include <memory>

namespace pruebas {

// Runs usuario(0) and usuario(1) in two threads at once, as two users of one database would;
// false when one of them has not ended within `milisegundos`.
inline bool enDosHilos(const std::function<void(int)>& usuario, int milisegundos = 120000) {
    std::unique_ptr<QThread> hilos[2] = {std::unique_ptr<QThread>(QThread::create(usuario, 0)),
                                         std::unique_ptr<QThread>(QThread::create(usuario, 1))};
    for (auto& h : hilos)
        h->start();
    bool terminados = true;
    for (auto& h : hilos)
        terminados = h->wait(milisegundos) && terminados;
    return terminados;
}

} // namespace pruebas
