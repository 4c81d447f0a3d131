#pragma once

#include "platform/Escritorio.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"

namespace platform {

// What the windows need from the outside world, passed in so that tests can replace it.
struct Plataforma {
    Mensajes& mensajes;
    Reloj& reloj;
    Escritorio& escritorio;
};

} // namespace platform
