#pragma once

class QWidget;

namespace platform {

// Places a window, at its present size, in the middle of the free area of its screen.
void centrar(QWidget* ventana);

} // namespace platform
