#pragma once

#include <QSqlDatabase>

class QWidget;

namespace app {

// "Acerca de TelpaVidu": the application's icon and the lines of lineasAcercaDe(bd), until
// "Aceptar". Opens without blocking, modal to `ventana`, and deletes itself when closed.
void mostrarAcercaDe(QWidget* ventana, const QSqlDatabase& bd);

} // namespace app
