#pragma once

#include <QString>

namespace platform {

// Finds a shipped file (template, help page): beside the executable, then in the installed
// data folder. Empty when it is nowhere.
QString buscarArchivoDatos(const QString& nombreRelativo);

// The program's folder of the user's data: "TelpaVidu" in the application-data folder
// (~/.local/share on Linux, %LOCALAPPDATA% on Windows: a machine's own data, never roamed).
QString carpetaDatos();
// The same below `carpetaSistema` (what QStandardPaths gives, maybe empty) or, without one,
// below the user's folder `personal`.
QString carpetaDatosEn(const QString& carpetaSistema, const QString& personal);

// Default case database: CasosTipicos.sqlite in carpetaDatos().
QString rutaBaseDatosPredeterminada();

// Folder where exported workbooks are written: "TelpaVidu" in the user's documents folder.
QString carpetaDocumentos();

} // namespace platform
