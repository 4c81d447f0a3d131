#pragma once

#include "platform/Plataforma.h"
#include "survey/Tramos.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Tramos de la comuna": the commune's sections with their last inspection (year, date, P,
// action), searched by street; a section's history, a new inspection of it, renaming one and
// merging two that a typo made.
class VentanaTramos : public QDialog {
    Q_OBJECT

public:
    explicit VentanaTramos(platform::Plataforma plataforma, QWidget* parent = nullptr);

    // Reads the sections of the commune `codigo` (named `nombre` in the title); false when they
    // cannot be read (the user is told).
    bool cargar(const QString& codigo, const QString& nombre, const QSqlDatabase& bd);

    // The sections as listed, in list order.
    const QList<survey::TramoRed>& tramos() const { return tramos_; }
    // Selects the listed sections `ids` (the buttons act on the selection).
    void elegir(const QList<qint64>& ids);

    // "Renombrar…" with the new spelling already given: asks, renames, tells the result.
    // True when renamed.
    bool renombrar(qint64 idTramo, const survey::NombreTramo& nombre);
    // "Fusionar…" of the two sections selected: asks which one is kept, merges, tells the
    // result. True when merged.
    bool fusionar();
    // Whether a rename or merge changed what the plan window's lists show.
    bool cambiado() const { return cambiado_; }

signals:
    // "Nueva inspección": the survey form is to open with the section's last survey (project
    // `ultimoProyecto`) for the year chosen in the main window.
    void nuevaInspeccion(qint64 idTramo, qint64 ultimoProyecto);

private:
    void filtrar();
    void llenar();
    void habilitar();
    QList<const survey::TramoRed*> elegidos() const;
    void historialElegido();
    void nuevaInspeccionElegida();
    void renombrarElegido();
    bool recargar();

    platform::Plataforma plataforma_;
    QString codigo_;
    QString nombre_;
    QSqlDatabase bd_;
    QList<survey::TramoRed> tramos_;
    bool cambiado_ = false;

    QLineEdit* txtBuscar_ = nullptr;
    QTreeWidget* lista_ = nullptr;
    QPushButton* cmdHistorial_ = nullptr;
    QPushButton* cmdNueva_ = nullptr;
    QPushButton* cmdRenombrar_ = nullptr;
    QPushButton* cmdFusionar_ = nullptr;
};
