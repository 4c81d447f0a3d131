/*
 * Declares the final Qt implementation of the platform's Mensajes interface. Every call it
 * overrides takes a title and a text, and the calls that ask hand back the answer as a flag, a
 * Respuesta, an optional text or an int.
 */
#pragma once

#include "platform/Mensajes.h"

namespace platform {

class MensajesQt final : public Mensajes {
public:
    void informar(const QString& titulo, const QString& texto) override;
    void avisar(const QString& titulo, const QString& texto) override;
    void error(const QString& titulo, const QString& texto) override;
    bool preguntar(const QString& titulo, const QString& texto) override;
    Respuesta preguntarOCancelar(const QString& titulo, const QString& texto) override;
    // The starting text defaults to empty; the result is an optional, so "no text given" is
    // distinct from an empty answer.
    std::optional<QString> pedirTexto(const QString& titulo, const QString& texto,
                                      const QString& inicial = {}) override;
    int elegir(const QString& titulo, const QString& texto, const QStringList& botones) override;
};

} // namespace platform
