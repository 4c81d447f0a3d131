#pragma once

#include "formats/Numero.h"

// The fields read and write numbers with the one Spanish number reader and writer of the file
// formats, so a form field and a file column of the same kind accept the same texts.
namespace fields {

using formatos::FallaNumero;
using formatos::formatear;
using formatos::kConteo;
using formatos::kMedida;
using formatos::kMonto;
using formatos::kNumeroLibre;
using formatos::LecturaNumero;
using formatos::leer;
using formatos::leerCampo;
using formatos::leerNumero;
using formatos::leerNumeroTexto;
using formatos::motivoCampo;
using formatos::Patron;
using formatos::ReglaNumero;
using formatos::textoAgrupado;
using formatos::textoPlano;
using formatos::textoPlanoSimple;
using formatos::textoUnDecimal;
using formatos::valorPlano;
using formatos::valorPlanoSimple;

} // namespace fields
