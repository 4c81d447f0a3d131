#pragma once

#include <QFileDevice>
#include <QString>

namespace platform {

// The Spanish cause of a failed open, write or commit of `archivo` ("no queda espacio en el
// disco"), followed by a line "Detalle técnico: …" with the system's own text.
QString motivoArchivo(const QFileDevice& archivo);

// Whether two paths name the same file: the same one on disk whatever path or link names it,
// or, for a file not made yet, the same path once its folder is resolved.
bool mismoArchivo(const QString& a, const QString& b);

// How a file system spells paths. Windows ignores case, takes '\' as '/', and names one file
// as "C:\a", "\\?\C:\a" or, on a share, "\\servidor\recurso\a" and "\\?\UNC\servidor\recurso\a";
// a name such as NUL or COM1 (with any extension, in any folder) is a device there.
struct ReglasRutas {
    bool ignoraMayusculas = false;
    bool barraInversa = false; // '\' separates folders, as '/' does
    bool nombresDispositivo = false;
};
inline constexpr ReglasRutas kReglasLinux{};
inline constexpr ReglasRutas kReglasWindows{true, true, true};
// The rules of the system the program runs on.
ReglasRutas reglasDelSistema();

// `ruta` (absolute) spelt one way under `reglas`: '/' separators, long-path prefixes removed,
// "." and ".." resolved, and on Windows in lower case, so equal texts name the same path.
QString rutaComparable(const QString& ruta, const ReglasRutas& reglas);
inline bool mismaRuta(const QString& a, const QString& b, const ReglasRutas& reglas) {
    return rutaComparable(a, reglas) == rutaComparable(b, reglas);
}

// Whether `ruta` names a device by its name alone (Windows: NUL, CON, PRN, AUX, COM1–9,
// LPT1–9, "\\.\…"); never under Linux rules, where devices are told by the file system.
bool nombraDispositivo(const QString& ruta, const ReglasRutas& reglas);

} // namespace platform
