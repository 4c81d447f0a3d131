/*
 * Ties db opening, closing and lookup to the single connection name kNombreConexion.
 */
#include "app/Module1.h"

namespace Module1 {

db::Apertura abrir(const QString& ruta) {
    return db::abrirBaseDatos(ruta, kNombreConexion);
}

void cerrar() {
    db::cerrarBaseDatos(kNombreConexion);
}

QSqlDatabase conexion() {
    return QSqlDatabase::database(kNombreConexion, false);
}

} // namespace Module1
