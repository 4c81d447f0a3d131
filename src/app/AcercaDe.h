#pragma once

#include <QString>
#include <QStringList>

namespace app {

// Version of the program, as the build gives it ("0.1.0").
QString version();

// Text of "Acerca de TelpaVidu", one line each: the name and version first, then what the user
// may need to know about this installation. Add a line here for anything new worth telling.
QStringList lineasAcercaDe();

} // namespace app
