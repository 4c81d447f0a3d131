#pragma once

#include "platform/Plataforma.h"
#include "survey/Campana.h"

#include <QDialog>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>

#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;

// "Archivo → Importar campaña…": the file chosen, read, checked and evaluated with a progress
// dialog that can cancel, then a report; with no problem, "Guardar N proyectos" stores all of
// them in one transaction. Sections already stored are listed, and the user chooses "Omitir
// duplicados", "Reemplazar" or "Cancelar" instead. Nothing is stored before that choice, nor
// when anything fails.
class ImportarCampana : public QObject {
    Q_OBJECT

public:
    ImportarCampana(QWidget* ventana, platform::Plataforma& plataforma, QSqlDatabase bd);
    ~ImportarCampana() override;

    // Asks for the file; nothing happens when the user cancels the file dialog.
    void importar();
    void importarArchivo(const QString& ruta);
    // "Descargar plantilla…": writes the campaign template where the user chooses.
    void descargarPlantilla();
    // The application year of sections the file gives none ("Año postulación" of the form).
    void fijarAno(const QString& ano) { ano_ = ano.toInt(); }

    // The report of the last file checked, while it is open.
    QDialog* informe() const { return informe_; }

signals:
    void proyectosGuardados(qint64 cantidad);
    // The communes that received the sections, with how many each.
    void comunasGuardadas(const QMap<QString, qint64>& comunas);

private:
    // Runs the process to its end, with a progress dialog after half a second; false when the
    // user cancelled.
    bool correr(campana::Proceso& proceso, const QString& texto);
    void mostrarInforme(const campana::Proceso& proceso);
    void guardar(campana::Duplicados duplicados);
    void guardarInforme(const QByteArray& bytes);

    QWidget* ventana_;
    platform::Plataforma& plataforma_;
    QSqlDatabase bd_;
    QString ruta_;
    int ano_ = 0;
    campana::Resumen revisado_; // what the check found; the store must find the same
    QDialog* informe_ = nullptr;
};
