#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace platform {

// A read-only value label reads to assistive technology as "caption: value" (the caption alone
// while it is empty), with its tooltip as description, whatever later writes its text. The
// caption is read from `titulo` at each query, so a caption that changes is followed too.
void anunciarValor(QLabel* valor, QLabel* titulo);
void anunciarValor(QLabel* valor, const QString& titulo);

// Enter on a focused push button of the window presses it, as Space does, outside dialogs too.
void enterPulsaBotones(QWidget* ventana);

} // namespace platform
