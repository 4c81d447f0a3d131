#pragma once

class QCoreApplication;
class QTranslator;

namespace platform {

// Installs Qt's own Spanish texts (context menus, standard buttons, file dialogs) from the
// translations the system ships. Null when they are not installed: Qt then stays in English.
QTranslator* instalarTraduccionQt(QCoreApplication& aplicacion);

} // namespace platform
