#pragma once

#include "platform/Plataforma.h"
#include "survey/Reevaluacion.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>

// "Reevaluar proyectos…" of the plan window: the commune's projects computed with unit costs or
// indicators that have changed since are evaluated again, their changes (budget, action, B/C)
// listed in a confirmation, and stored only on "Guardar", in one transaction that keeps their
// numbers and programme ticks. Cancelling stores nothing.
class ReevaluarProyectos : public QObject {
    Q_OBJECT

public:
    ReevaluarProyectos(QWidget* ventana, platform::Plataforma& plataforma);

    // Evaluates them again and shows the confirmation, or says there is nothing to do.
    void reevaluar(const QString& nombreComuna, const QSqlDatabase& bd);

    // The confirmation, while it is open.
    QDialog* confirmacion() const { return confirmacion_; }

signals:
    // The new results were stored: the lists must be read again.
    void proyectosReevaluados();

private:
    void mostrarConfirmacion(const QSqlDatabase& bd);
    void guardar(const QSqlDatabase& bd);

    QWidget* ventana_;
    platform::Plataforma& plataforma_;
    survey::Reevaluacion revisada_; // what the confirmation shows
    QPointer<QDialog> confirmacion_;
};
