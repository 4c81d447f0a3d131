#pragma once

#include "platform/Escritorio.h"
#include "platform/Mensajes.h"
#include "platform/Plataforma.h"
#include "platform/Reloj.h"

#include <QList>
#include <QStringList>

// Test doubles: messages answered in advance and recorded, a fixed clock, a desktop that records.
namespace platform {

struct MensajeMostrado {
    enum class Tipo {
        Informacion,
        Aviso,
        Error,
        Pregunta,
        PreguntaConCancelar,
        Texto,
        Eleccion
    } tipo;
    QString titulo;
    QString texto;
    QStringList botones; // those offered by a choice
};

class MensajesFalsos final : public Mensajes {
public:
    void informar(const QString& titulo, const QString& texto) override;
    void avisar(const QString& titulo, const QString& texto) override;
    void error(const QString& titulo, const QString& texto) override;
    // Takes the next queued answer; "Sí" when none is queued.
    bool preguntar(const QString& titulo, const QString& texto) override;

    // Takes the next queued three-way answer; "Sí" when none is queued.
    Respuesta preguntarOCancelar(const QString& titulo, const QString& texto) override;

    // Takes the next queued text; cancelled (none) when none is queued.
    std::optional<QString> pedirTexto(const QString& titulo, const QString& texto,
                                      const QString& inicial = {}) override;

    // Takes the next queued choice: the index of the button of that name, -1 when none is so
    // named; the first button when no choice is queued.
    int elegir(const QString& titulo, const QString& texto, const QStringList& botones) override;

    void responder(bool si) { respuestas.append(si); }
    void responder(Respuesta r) { respuestasTriples.append(r); }
    void responder(std::optional<QString> texto) { textos.append(std::move(texto)); }
    // Queues the press of the button named `boton`.
    void elegirBoton(const QString& boton) { elecciones.append(boton); }
    QString ultimoTexto() const { return mostrados.isEmpty() ? QString() : mostrados.last().texto; }

    QList<MensajeMostrado> mostrados;
    QList<bool> respuestas;
    QList<Respuesta> respuestasTriples;
    QList<std::optional<QString>> textos;
    QStringList elecciones;
};

class RelojFijo final : public Reloj {
public:
    explicit RelojFijo(QDateTime momento) : momento_(std::move(momento)) {}
    QDateTime ahora() const override { return momento_; }
    void fijar(QDateTime momento) { momento_ = std::move(momento); }

private:
    QDateTime momento_;
};

class EscritorioFalso final : public Escritorio {
public:
    void mostrarAyuda() override { ++ayudasMostradas; }
    bool abrirArchivo(const QString& ruta) override {
        abiertos.append(ruta);
        return puedeAbrir;
    }

    // Answers the file dialogs with the next queued path; empty (cancelled) when none is.
    QString elegirParaAbrir(const QString&, const QString&) override { return siguiente(); }
    QString elegirParaGuardar(const QString&, const QString& nombre, const QString&) override {
        propuestos.append(nombre);
        return siguiente();
    }

    int ayudasMostradas = 0;
    QStringList abiertos;
    bool puedeAbrir = true;
    QStringList elegidos;   // answers of the file dialogs, in order
    QStringList propuestos; // names the save dialogs proposed

private:
    QString siguiente() { return elegidos.isEmpty() ? QString() : elegidos.takeFirst(); }
};

// Bundles one of each double, for tests and benchmarks.
struct PlataformaFalsa {
    MensajesFalsos mensajes;
    RelojFijo reloj{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    EscritorioFalso escritorio;
    Plataforma plataforma() { return {mensajes, reloj, escritorio}; }
};

} // namespace platform
