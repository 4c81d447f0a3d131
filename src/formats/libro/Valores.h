#pragma once

#include <QString>

#include <pugixml.hpp>

#include <cstddef>
#include <string>

// A cell of a worksheet as the reader gives it: text, column, number and date as a Spanish
// spreadsheet shows them.
namespace formatos::libro {

// Text of a shared or inline string: its <t>, or the <t> of every run; phonetic runs skipped.
QString textoDe(const pugi::xml_node& cadena);

// "AB12" -> 28; 0 when there are no letters.
int columnaDe(const char* ref);

// Whether a number format shows a date or a time: the built-in date formats, or a format code
// with day, month, year, hour or second letters outside quoted text and [colour] brackets.
bool esFormatoFecha(int id, const std::string& codigo);

// As a Spanish spreadsheet shows a number in a general format: up to 15 significant digits,
// decimal comma, no grouping.
QString textoNumero(double v);

// textoNumero of the number `v` writes, when `v` is already that text but for its decimal
// point: a plain decimal of at most 15 significant digits, no exponent, no superfluous zero, not
// below 0,1. Any such decimal survives the trip through a double unchanged, so the answer is
// the same; the conversion, far slower, is what most of a sheet's cells would cost.
bool textoNumeroDirecto(const char* v, std::size_t n, QString& salida);

QString textoFecha(double serie, bool base1904);

} // namespace formatos::libro
