#pragma once

#include <QString>

namespace platform {

// Finds a shipped file (template, help page): beside the executable, then in the installed
// data folder. Empty when it is nowhere.
QString buscarArchivoDatos(const QString& nombreRelativo);

// Default case database: CasosTipicos.sqlite in the user's application-data folder.
QString rutaBaseDatosPredeterminada();

// Folder where exported workbooks are written: "TelpaVidu" in the user's documents folder.
QString carpetaDocumentos();

} // namespace platform
