#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Modal messages to the user. Titles: "Información", "Error", or "TelpaVidu" by default.
class Mensajes {
public:
    virtual ~Mensajes() = default;
    // An information or error message with one "Aceptar" button.
    virtual void informar(const QString& titulo, const QString& texto) = 0;
    // A plain notice: one "Aceptar" button and no icon.
    virtual void avisar(const QString& titulo, const QString& texto) = 0;
    virtual void error(const QString& titulo, const QString& texto) = 0;
    // A question with "Sí" and "No"; true for "Sí".
    virtual bool preguntar(const QString& titulo, const QString& texto) = 0;
    // A question with "Sí", "No" and "Cancelar"; closing the box counts as "Cancelar".
    enum class Respuesta { Si, No, Cancelar };
    virtual Respuesta preguntarOCancelar(const QString& titulo, const QString& texto) = 0;
    // One line of text the user types under `texto`, `inicial` proposed, with "Aceptar" and
    // "Cancelar"; none when cancelled.
    virtual std::optional<QString> pedirTexto(const QString& titulo, const QString& texto,
                                              const QString& inicial = {}) = 0;
    // A message with the buttons `botones` in that order, the first one the default; returns the
    // index of the button pressed. Escape and the title bar's close press the last one.
    virtual int elegir(const QString& titulo, const QString& texto, const QStringList& botones) = 0;
};

inline const QString kTituloAplicacion = QStringLiteral("TelpaVidu");
inline const QString kTituloInformacion = QStringLiteral("Información");
inline const QString kTituloError = QStringLiteral("Error");

} // namespace platform
