#pragma once

#include "plan/Ejecuciones.h"
#include "platform/Plataforma.h"

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QTreeWidget;

// "Pendientes de años anteriores…": the commune's projects of earlier years neither executed
// nor inspected again, each with a tick (all ticked at first); "Traer" brings the ticked ones
// into the year's list in one step, evaluated with the unit costs and indicators in force.
class DialogoPendientes : public QDialog {
    Q_OBJECT

public:
    // The pending projects `pendientes` of the commune `codigo` (named `nombre`) before `ano`.
    DialogoPendientes(platform::Plataforma plataforma, const QString& codigo, const QString& nombre,
                      int ano, const QList<plan::Pendiente>& pendientes, const QSqlDatabase& bd,
                      QWidget* parent = nullptr);

    // The projects ticked, in list order.
    QList<qint64> elegidos() const;

signals:
    // `cantidad` projects were brought into the year: the lists must be read again.
    void traidos(qsizetype cantidad);

private:
    void llenar(const QList<plan::Pendiente>& pendientes);
    void marcarTodos(bool marcado);
    void traer();

    platform::Plataforma plataforma_;
    QString codigo_;
    QString nombre_;
    int ano_ = 0;
    QSqlDatabase bd_;
    QLabel* lblResumen_ = nullptr;
    QTreeWidget* lista_ = nullptr;
};
