#pragma once

#include "plan/PlanInversion.h"
#include "platform/Plataforma.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;

// "Ejecutada…" of the plan window: the year the marked project's work was done and, when
// known, its actual cost in UF; "Quitar marca" on a project already marked. Each change is
// stored at once; a refused value or a failed store is told and nothing changes.
class DialogoEjecutada : public QDialog {
    Q_OBJECT

public:
    // `anoPropuesto`: the year offered, the application year chosen when it is not in the
    // future; `anoEnCurso`: the latest year accepted.
    DialogoEjecutada(platform::Plataforma plataforma, const plan::FilaFicha& proyecto,
                     int anoPropuesto, int anoEnCurso, const QSqlDatabase& bd,
                     QWidget* parent = nullptr);

signals:
    // The project's mark was stored or removed: the lists must be read again.
    void marcaCambiada(qint64 idProyecto);

private:
    void guardar();
    void quitar();

    platform::Plataforma plataforma_;
    qint64 idProyecto_ = 0;
    int anoEnCurso_ = 0;
    QSqlDatabase bd_;
    QLineEdit* txtAno_ = nullptr;
    QLineEdit* txtCosto_ = nullptr;
};
