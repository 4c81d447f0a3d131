#pragma once

class QIcon;
class QWidget;

namespace platform {

// Places a window, at its present size, in the middle of the free area of its screen.
void centrar(QWidget* ventana);

// The application's icon, in every size the program carries.
QIcon iconoAplicacion();

} // namespace platform
