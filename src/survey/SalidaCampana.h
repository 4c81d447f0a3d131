#pragma once

#include "platform/Salidas.h"

#include <QString>
#include <QTemporaryFile>
#include <QTextStream>

#include <memory>
#include <optional>

// Where "telpavidu evaluar" and "programa" write their results, so that no argument and no
// disk state can lose data: the output has passed the guard, and it is written aside, every
// write checked, and put in place only when complete.
namespace campana {

class SalidaCampana {
public:
    // No `destino` means the standard output, given as `estandar`.
    SalidaCampana(std::optional<platform::SalidaPermitida> destino, QTextStream& estandar);
    ~SalidaCampana(); // what was not published is removed

    bool abrir();
    bool escribir(const QString& texto);
    // Everything written has reached the disk, or the standard output has taken it all. Call
    // before committing the store: a failure here must leave the store uncommitted.
    bool completar();
    // Gives the finished file its name (after the store was committed).
    bool publicar();
    // Spanish, with the path.
    QString error() const { return error_; }

private:
    std::optional<platform::EscrituraAparte> archivo_;
    QTextStream& estandar_;
    // The standard output takes the results only once the run is known to be sound.
    std::unique_ptr<QTemporaryFile> espera_;
    QString error_;
};

} // namespace campana
