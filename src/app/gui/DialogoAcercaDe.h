#pragma once

class QWidget;

namespace app {

// "Acerca de TelpaVidu": the application's icon and the lines of lineasAcercaDe(), until
// "Aceptar". Opens without blocking, modal to `ventana`, and deletes itself when closed.
void mostrarAcercaDe(QWidget* ventana);

} // namespace app
