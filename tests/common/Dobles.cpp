/*
 * Each method records the call as a `MensajeMostrado` in `mostrados` instead of showing anything,
 * so a test can check the kind, title and text afterwards. The asking methods also take the next
 * answer from the queue that `responder` or `elegirBoton` filled, and fall back to a fixed default
 * when that queue is empty.
 */
#include "Dobles.h"

namespace platform {

void MensajesFalsos::informar(const QString& titulo, const QString& texto) {
    mostrados.append({MensajeMostrado::Tipo::Informacion, titulo, texto, {}});
}

void MensajesFalsos::avisar(const QString& titulo, const QString& texto) {
    mostrados.append({MensajeMostrado::Tipo::Aviso, titulo, texto, {}});
}

void MensajesFalsos::error(const QString& titulo, const QString& texto) {
    mostrados.append({MensajeMostrado::Tipo::Error, titulo, texto, {}});
}

bool MensajesFalsos::preguntar(const QString& titulo, const QString& texto) {
    mostrados.append({MensajeMostrado::Tipo::Pregunta, titulo, texto, {}});
    // With no answer queued this returns true, so a test only queues answers for the questions it
    // wants refused.
    return respuestas.isEmpty() ? true : respuestas.takeFirst();
}

Mensajes::Respuesta MensajesFalsos::preguntarOCancelar(const QString& titulo,
                                                       const QString& texto) {
    mostrados.append({MensajeMostrado::Tipo::PreguntaConCancelar, titulo, texto, {}});
    return respuestasTriples.isEmpty() ? Respuesta::Si : respuestasTriples.takeFirst();
}

std::optional<QString> MensajesFalsos::pedirTexto(const QString& titulo, const QString& texto,
                                                  const QString&) {
    mostrados.append({MensajeMostrado::Tipo::Texto, titulo, texto, {}});
    // An empty queue gives `nullopt`, the same as the user cancelling.
    return textos.isEmpty() ? std::nullopt : textos.takeFirst();
}

int MensajesFalsos::elegir(const QString& titulo, const QString& texto,
                           const QStringList& botones) {
    mostrados.append({MensajeMostrado::Tipo::Eleccion, titulo, texto, botones});
    // With no choice queued this returns 0, even when `botones` is empty.
    if (elecciones.isEmpty())
        return 0;
    // A queued name that matches no button gives -1 from `indexOf`, and that name is used up
    // either way.
    return int(botones.indexOf(elecciones.takeFirst()));
}

} // namespace platform
